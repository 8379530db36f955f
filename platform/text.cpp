#include "platform/text.h"

#include "platform/work_pool.h"

#include <unicode/normalizer2.h>
#include <unicode/ucol.h>
#include <unicode/unistr.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <uuid/uuid.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <barrier>
#include <cctype>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <latch>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <random>
#include <stdexcept>
#include <thread>
#include <utility>

namespace tallowmere {
namespace {

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The name in UTF-16 for a sort key, bytes that are not UTF-8 replaced; its length in `wide`.
int32_t sortableUtf16(std::string_view name, std::vector<UChar>& wide) {
  wide.resize(name.size() + 1);
  int32_t length = 0;
  if (isAscii(name)) {
    for (const char c : name)
      wide[static_cast<std::size_t>(length++)] = static_cast<UChar>(c);
    return length;
  }
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(wide.data(), static_cast<int32_t>(wide.size()), &length, name.data(),
                       static_cast<int32_t>(name.size()), 0xFFFD, nullptr, &status);
  return U_FAILURE(status) ? 0 : length;
}

// Strict: a name with bytes that are not UTF-8 has no normal form to compare.
bool toUtf16(std::string_view text, icu::UnicodeString& out) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
  status = U_ZERO_ERROR;
  UChar* buffer = out.getBuffer(length);
  u_strFromUTF8(buffer, length, &length, text.data(), static_cast<int32_t>(text.size()), &status);
  out.releaseBuffer(U_SUCCESS(status) ? length : 0);
  return U_SUCCESS(status);
}

// The ICU locale for the collation environment: "de_DE.UTF-8@euro" gives "de_DE"; C and
// POSIX give the root collation.
std::string collationLocale() {
  for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    std::string locale(value);
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale == "C" || locale == "POSIX") return "";
    return locale;
  }
  return "";
}

struct CollatorClose {
  void operator()(UCollator* collator) const { ucol_close(collator); }
};

// One collator per thread: ICU collators are not shareable for writing, and opening one
// costs far more than a listing of a small folder.
UCollator* browserCollator(const std::string& locale) {
  thread_local std::string openedFor;
  thread_local std::unique_ptr<UCollator, CollatorClose> collator;
  if (collator && openedFor == locale) return collator.get();
  UErrorCode status = U_ZERO_ERROR;
  collator.reset(ucol_open(locale.c_str(), &status));
  if (U_FAILURE(status) || !collator) {
    status = U_ZERO_ERROR;
    collator.reset(ucol_open("", &status));
  }
  ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
  // Accents tell names apart, case does not: "report" and "Report" compare the same and keep
  // the order the folder gave them.
  ucol_setAttribute(collator.get(), UCOL_STRENGTH, UCOL_SECONDARY, &status);
  openedFor = locale;
  return collator.get();
}

} // namespace

bool canonicallyEqual(std::string_view a, std::string_view b) {
  if (a == b) return true;
  if (isAscii(a) && isAscii(b)) return false;
  icu::UnicodeString left;
  icu::UnicodeString right;
  if (!toUtf16(a, left) || !toUtf16(b, right)) return false;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return false;
  const auto normalLeft = nfc->normalize(left, status);
  const auto normalRight = nfc->normalize(right, status);
  return U_SUCCESS(status) && normalLeft == normalRight;
}

namespace {

// The fronts of sorted runs merged into one order, the first `count` of them handed to `take`.
template <class Item, class Before, class Take>
void mergeRuns(const std::vector<std::vector<Item>>& runs, std::size_t count, Before before,
               Take take) {
  struct Head {
    const Item* at;
    const Item* end;
  };
  std::vector<Head> heads;
  for (const auto& run : runs) {
    if (!run.empty()) heads.push_back({run.data(), run.data() + run.size()});
  }
  const auto after = [&before](const Head& a, const Head& b) { return before(*b.at, *a.at); };
  std::make_heap(heads.begin(), heads.end(), after);
  for (std::size_t taken = 0; !heads.empty() && taken < count; ++taken) {
    std::pop_heap(heads.begin(), heads.end(), after);
    Head& top = heads.back();
    take(*top.at);
    if (++top.at == top.end)
      heads.pop_back();
    else
      std::push_heap(heads.begin(), heads.end(), after);
  }
}

// Keys for names of ASCII alone that order exactly as the collator's own keys do, made from a
// table rather than by the collator, which costs far more. ICU stays the authority:
// the table is read off the collator of the locale, a locale whose order of ASCII it cannot
// follow has none, and it is checked against the collator's order before it is used. A
// character's key byte is the rank of its weight among those of all ASCII characters; a run
// of digits is the digits' rank, then the count of its digits and the digits, leading zeros
// left out as the collator leaves them. Such keys are never compared with the collator's.
class PlainKeys {
public:
  // None when the locale's order of ASCII needs the collator.
  static const PlainKeys* of(const std::string& locale) {
    static std::mutex mutex;
    static std::vector<std::pair<std::string, std::unique_ptr<PlainKeys>>> made;
    const std::lock_guard lock(mutex);
    for (const auto& [name, keys] : made) {
      if (name == locale) return keys.get();
    }
    auto keys = std::make_unique<PlainKeys>();
    if (!keys->readOff(browserCollator(locale))) keys.reset();
    return made.emplace_back(locale, std::move(keys)).second.get();
  }

  // True when the name is of ASCII alone, and no run of digits is longer than the collator
  // takes as one number.
  bool keyable(std::string_view name) const {
    std::size_t digits = 0;
    for (const char c : name) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte >= 0x80) return false;
      digits = byte >= '0' && byte <= '9' ? digits + 1 : 0;
      if (digits > longestNumber) return false;
    }
    return true;
  }

  // Writes the key of a keyable name at `to`, which has room for twice its length and two
  // bytes more; returns the key's length, its ending zero byte counted.
  std::size_t write(std::string_view name, std::uint8_t* to) const {
    std::uint8_t* at = to;
    for (std::size_t i = 0; i < name.size();) {
      const auto byte = static_cast<unsigned char>(name[i]);
      if (byte >= '0' && byte <= '9') {
        std::size_t end = i;
        while (end < name.size() && name[end] >= '0' && name[end] <= '9')
          ++end;
        std::size_t start = i;
        while (start + 1 < end && name[start] == '0')
          ++start;
        *at++ = digitRank_;
        *at++ = static_cast<std::uint8_t>(end - start);
        for (std::size_t d = start; d < end; ++d)
          *at++ = static_cast<std::uint8_t>(name[d]);
        i = end;
        continue;
      }
      if (rank_[byte] != 0) *at++ = rank_[byte];
      ++i;
    }
    *at++ = 0;
    return static_cast<std::size_t>(at - to);
  }

private:
  static constexpr std::size_t longestNumber = 254;

  static int compare(UCollator* collator, std::string_view a, std::string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult order =
        ucol_strcollUTF8(collator, a.data(), static_cast<int32_t>(a.size()), b.data(),
                         static_cast<int32_t>(b.size()), &status);
    if (U_FAILURE(status)) throw std::runtime_error("the collator failed");
    return order;
  }

  // True when no contraction or expansion of the locale is of ASCII alone.
  static bool noAsciiTailoring(UCollator* collator) {
    UErrorCode status = U_ZERO_ERROR;
    const auto closeSet = [](USet* set) { uset_close(set); };
    const std::unique_ptr<USet, decltype(closeSet)> contractions(uset_openEmpty(), closeSet);
    const std::unique_ptr<USet, decltype(closeSet)> expansions(uset_openEmpty(), closeSet);
    ucol_getContractionsAndExpansions(collator, contractions.get(), expansions.get(), false,
                                      &status);
    if (U_FAILURE(status)) return false;
    for (const USet* set : {contractions.get(), expansions.get()}) {
      for (int32_t item = 0; item < uset_getItemCount(set); ++item) {
        UChar32 start = 0;
        UChar32 end = 0;
        UChar text[64];
        UErrorCode itemStatus = U_ZERO_ERROR;
        const int32_t length = uset_getItem(set, item, &start, &end, text, 64, &itemStatus);
        if (length == 0 && start < 0x80) return false;
        if (length > 0 && U_SUCCESS(itemStatus) &&
            std::all_of(text, text + length, [](UChar c) { return c < 0x80; }))
          return false;
      }
    }
    return true;
  }

  bool readOff(UCollator* collator) {
    UErrorCode status = U_ZERO_ERROR;
    if (ucol_getAttribute(collator, UCOL_ALTERNATE_HANDLING, &status) != UCOL_NON_IGNORABLE ||
        ucol_getAttribute(collator, UCOL_CASE_LEVEL, &status) != UCOL_OFF ||
        ucol_getAttribute(collator, UCOL_STRENGTH, &status) != UCOL_SECONDARY ||
        ucol_getAttribute(collator, UCOL_NUMERIC_COLLATION, &status) != UCOL_ON ||
        U_FAILURE(status) || !noAsciiTailoring(collator))
      return false;
    // Every character but the digits and the zero byte, in the collator's order; those it
    // ignores altogether have no rank.
    std::vector<std::string> characters;
    for (int c = 1; c < 0x80; ++c) {
      if (c >= '0' && c <= '9') continue;
      const std::string one(1, static_cast<char>(c));
      if (compare(collator, one, "") != UCOL_EQUAL) characters.push_back(one);
    }
    std::stable_sort(characters.begin(), characters.end(),
                     [&](const auto& a, const auto& b) { return compare(collator, a, b) < 0; });
    // A run of digits stands where every number does among the others, or the table cannot
    // say it.
    const std::string numbers[] = {"0", "5", "9", "10", "00042", std::string(40, '9')};
    std::size_t below = 0; // ranks of the characters before the numbers
    for (const auto& one : characters) {
      const int side = compare(collator, numbers[0], one);
      for (const auto& number : numbers) {
        if (compare(collator, number, one) != side || side == UCOL_EQUAL) return false;
      }
      if (side > 0) ++below;
    }
    if (compare(collator, "01", "1") != UCOL_EQUAL) return false;
    // Characters told apart only at the secondary level would have to be compared after all
    // the others: ranks cannot say that.
    UCollator* primary = ucol_clone(collator, &status);
    if (U_FAILURE(status) || primary == nullptr) return false;
    const std::unique_ptr<UCollator, CollatorClose> primaryOwned(primary);
    ucol_setAttribute(primary, UCOL_STRENGTH, UCOL_PRIMARY, &status);
    std::uint8_t rank = 0;
    for (std::size_t i = 0; i < characters.size(); ++i) {
      if (i == below) digitRank_ = ++rank;
      if (i == 0 || compare(collator, characters[i - 1], characters[i]) != UCOL_EQUAL) {
        if (i > 0 && compare(primary, characters[i - 1], characters[i]) == UCOL_EQUAL) return false;
        ++rank;
      }
      rank_[static_cast<unsigned char>(characters[i][0])] = rank;
    }
    if (below == characters.size()) digitRank_ = ++rank;
    return agrees(collator);
  }

  // The keys order a sample of names of every kind of character as the collator's keys do.
  bool agrees(UCollator* collator) const {
    std::minstd_rand random(20261219);
    const std::string alphabet = "aAbBcCiIjJyYzZ0123456789  _-.,;:!?'\"()[]{}@*/&#%`^+<=>|~$\t\x01";
    std::vector<std::string> sample;
    for (int n = 0; n < 300; ++n) {
      std::string name;
      const auto length = 1 + random() % 12;
      for (unsigned c = 0; c < length; ++c)
        name += alphabet[random() % alphabet.size()];
      sample.push_back(name);
    }
    for (int c = 1; c < 0x80; ++c)
      sample.push_back({'x', static_cast<char>(c), '1'});
    const auto plainOrder = [this](const std::string& a, const std::string& b) {
      std::vector<std::uint8_t> ka(a.size() * 2 + 2);
      std::vector<std::uint8_t> kb(b.size() * 2 + 2);
      write(a, ka.data());
      write(b, kb.data());
      return std::strcmp(reinterpret_cast<const char*>(ka.data()),
                         reinterpret_cast<const char*>(kb.data()));
    };
    for (std::size_t i = 1; i < sample.size(); ++i) {
      for (const std::size_t j : {i - 1, i / 2, std::size_t{0}}) {
        const int theirs = compare(collator, sample[j], sample[i]);
        const int ours = plainOrder(sample[j], sample[i]);
        if ((theirs < 0) != (ours < 0) || (theirs == 0) != (ours == 0)) return false;
      }
    }
    return true;
  }

  std::array<std::uint8_t, 128> rank_{};
  std::uint8_t digitRank_ = 0;
};

// The plain keys of the locale for names[0, size), when every one of them has one; a long list
// is looked through on a few threads.
template <class NameAt>
const PlainKeys* plainKeysFor(std::size_t size, const NameAt& nameAt, const std::string& locale,
                              std::size_t threads) {
  const PlainKeys* plain = PlainKeys::of(locale);
  if (plain == nullptr) return nullptr;
  std::atomic<bool> all{true};
  const auto look = [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end && all.load(std::memory_order_relaxed); ++i) {
      if (!plain->keyable(nameAt(i))) all.store(false, std::memory_order_relaxed);
    }
  };
  if (threads <= 1) {
    look(0, size);
  } else {
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < threads; ++t)
      workers.emplace_back(look, size * t / threads, size * (t + 1) / threads);
    for (auto& worker : workers)
      worker.join();
  }
  return all.load() ? plain : nullptr;
}

// Sort keys for names[begin, end), one after another, each ending in its zero byte.
// With plain keys, every name has one.
void appendSortKeys(UCollator* collator, const PlainKeys* plain,
                    const std::vector<std::string_view>& names, std::size_t begin, std::size_t end,
                    std::vector<std::uint8_t>& keys, std::vector<std::size_t>& offsets) {
  std::vector<UChar> wide;
  std::size_t used = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const auto name = names[i];
    if (plain != nullptr) {
      offsets[i] = used;
      if (keys.size() < used + name.size() * 2 + 2) keys.resize((used + name.size() * 2 + 2) * 2);
      used += plain->write(name, keys.data() + used);
      continue;
    }
    const int32_t length = sortableUtf16(name, wide);
    offsets[i] = used;
    for (;;) {
      // Grown by doubling and never cleared: the key is written straight into the room left.
      if (keys.size() < used + name.size() * 4 + 16) keys.resize((used + name.size() * 4 + 16) * 2);
      const auto room = static_cast<int32_t>(keys.size() - used);
      const int32_t needed =
          ucol_getSortKey(collator, wide.data(), length, keys.data() + used, room);
      if (needed <= room) {
        used += static_cast<std::size_t>(needed);
        break;
      }
      keys.resize((used + static_cast<std::size_t>(needed)) * 2);
    }
  }
  keys.resize(used);
}

struct Keyed {
  std::uint64_t head[2]; // key bytes after the prefix that all keys share
  const std::uint8_t* key;
  std::size_t index;
};

std::uint64_t bigEndian(const std::uint8_t* bytes, std::size_t available) {
  std::uint64_t value = 0;
  for (std::size_t b = 0; b < 8; ++b)
    value = (value << 8) | (b < available ? bytes[b] : 0);
  return value;
}

// Runs part(t, collator) for each t below threads, on threads of their own when there are
// several. Keying is a const use of a collator, which ICU allows to share; the clones only
// spare the threads from contending for it.
template <typename Part>
void onThreads(std::size_t threads, UCollator* collator, const Part& part) {
  if (threads == 1) {
    part(0, collator);
    return;
  }
  std::vector<std::thread> workers;
  for (std::size_t t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      UErrorCode status = U_ZERO_ERROR;
      std::unique_ptr<UCollator, CollatorClose> own(ucol_clone(collator, &status));
      part(t, U_SUCCESS(status) && own ? own.get() : collator);
    });
  }
  for (auto& worker : workers)
    worker.join();
}

} // namespace

bool asciiKeyedPlainly() {
  return PlainKeys::of(collationLocale()) != nullptr;
}

std::vector<std::size_t> browserOrder(const std::vector<std::string_view>& names) {
  const std::string locale = collationLocale();
  UCollator* collator = browserCollator(locale);
  // Sort keys once per name, then compare bytes: far cheaper than collating every pair. A big
  // folder shares the work among a few threads, each keying and sorting its own part with its
  // own clone of the collator; the sorted parts are merged at the end.
  constexpr std::size_t perThread = 4096;
  const std::size_t threads = std::clamp<std::size_t>(
      std::min<std::size_t>(names.size() / perThread, std::thread::hardware_concurrency()), 1, 8);
  const std::size_t chunk = std::max<std::size_t>(1, (names.size() + threads - 1) / threads);
  const PlainKeys* plain = plainKeysFor(
      names.size(), [&names](std::size_t i) { return names[i]; }, locale, threads);
  std::vector<std::vector<std::uint8_t>> keys(threads);
  std::vector<std::size_t> offsets(names.size());
  std::vector<Keyed> keyed(names.size());
  std::vector<std::size_t> sharedByPart(threads, SIZE_MAX);
  // Names of one folder often share a long beginning ("Report 1", "Report 2"); the heads in
  // the records skip what all keys share, so that they decide most comparisons.
  std::size_t shared = 0;
  const auto keyLength = [](const std::uint8_t* key) {
    return std::strlen(reinterpret_cast<const char*>(key));
  };
  std::barrier keyedAll(static_cast<std::ptrdiff_t>(threads), [&]() noexcept {
    shared = *std::min_element(sharedByPart.begin(), sharedByPart.end());
    const std::uint8_t* first = keyed.empty() ? nullptr : keyed[0].key;
    for (std::size_t t = 1; t < threads && first != nullptr; ++t) {
      if (t * chunk >= keyed.size()) break;
      const std::uint8_t* other = keyed[t * chunk].key;
      std::size_t same = 0;
      while (same < shared && other[same] == first[same])
        ++same;
      shared = same;
    }
  });
  // Keys end in a zero byte and hold no other, so strcmp orders them; the index breaks ties
  // so that equal names keep their order.
  const auto before = [&](const Keyed& a, const Keyed& b) {
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
    const int order = std::strcmp(reinterpret_cast<const char*>(a.key + shared),
                                  reinterpret_cast<const char*>(b.key + shared));
    return order != 0 ? order < 0 : a.index < b.index;
  };
  const auto part = [&](std::size_t t, UCollator* own) {
    const std::size_t begin = std::min(names.size(), t * chunk);
    const std::size_t end = std::min(names.size(), begin + chunk);
    appendSortKeys(own, plain, names, begin, end, keys[t], offsets);
    std::size_t same = begin < end ? keyLength(keys[t].data() + offsets[begin]) : SIZE_MAX;
    for (std::size_t i = begin; i < end; ++i) {
      keyed[i] = {{0, 0}, keys[t].data() + offsets[i], i};
      std::size_t n = 0;
      while (n < same && keyed[i].key[n] == keyed[begin].key[n])
        ++n;
      same = n;
    }
    sharedByPart[t] = same;
    keyedAll.arrive_and_wait();
    for (std::size_t i = begin; i < end; ++i) {
      auto& k = keyed[i];
      const std::size_t rest = keyLength(k.key) + 1 - shared;
      k.head[0] = bigEndian(k.key + shared, rest);
      k.head[1] = rest > 8 ? bigEndian(k.key + shared + 8, rest - 8) : 0;
    }
    std::sort(keyed.begin() + static_cast<std::ptrdiff_t>(begin),
              keyed.begin() + static_cast<std::ptrdiff_t>(end), before);
  };
  onThreads(threads, collator, part);
  for (std::size_t width = chunk; width < keyed.size(); width *= 2) {
    for (std::size_t begin = 0; begin + width < keyed.size(); begin += 2 * width) {
      const auto first = keyed.begin() + static_cast<std::ptrdiff_t>(begin);
      const auto middle = first + static_cast<std::ptrdiff_t>(width);
      const auto last =
          keyed.begin() + static_cast<std::ptrdiff_t>(std::min(keyed.size(), begin + 2 * width));
      std::inplace_merge(first, middle, last, before);
    }
  }
  std::vector<std::size_t> order(names.size());
  for (std::size_t i = 0; i < keyed.size(); ++i)
    order[i] = keyed[i].index;
  return order;
}

std::vector<std::size_t> browserFirst(const std::vector<std::string_view>& names,
                                      std::size_t count) {
  const std::string locale = collationLocale();
  UCollator* collator = browserCollator(locale);
  // Each thread keys its own part and keeps that part's first few; the first few of all are
  // among those.
  constexpr std::size_t perThread = 4096;
  const std::size_t threads = std::clamp<std::size_t>(
      std::min<std::size_t>(names.size() / perThread, std::thread::hardware_concurrency()), 1, 8);
  const std::size_t chunk = std::max<std::size_t>(1, (names.size() + threads - 1) / threads);
  const PlainKeys* plain = plainKeysFor(
      names.size(), [&names](std::size_t i) { return names[i]; }, locale, threads);
  struct Candidate {
    const std::uint8_t* key;
    std::size_t index;
  };
  const auto before = [](const Candidate& a, const Candidate& b) {
    const int order =
        std::strcmp(reinterpret_cast<const char*>(a.key), reinterpret_cast<const char*>(b.key));
    return order != 0 ? order < 0 : a.index < b.index;
  };
  std::vector<std::vector<std::uint8_t>> keys(threads);
  std::vector<std::vector<Candidate>> kept(threads);
  std::vector<std::size_t> offsets(names.size());
  const auto part = [&](std::size_t t, UCollator* own) {
    const std::size_t begin = std::min(names.size(), t * chunk);
    const std::size_t end = std::min(names.size(), begin + chunk);
    appendSortKeys(own, plain, names, begin, end, keys[t], offsets);
    auto& mine = kept[t];
    mine.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i)
      mine.push_back({keys[t].data() + offsets[i], i});
    const auto n = static_cast<std::ptrdiff_t>(std::min(count, mine.size()));
    std::partial_sort(mine.begin(), mine.begin() + n, mine.end(), before);
    mine.resize(static_cast<std::size_t>(n));
  };
  onThreads(threads, collator, part);
  std::vector<Candidate> all;
  for (const auto& mine : kept)
    all.insert(all.end(), mine.begin(), mine.end());
  const auto n = static_cast<std::ptrdiff_t>(std::min(count, all.size()));
  std::partial_sort(all.begin(), all.begin() + n, all.end(), before);
  std::vector<std::size_t> first;
  for (std::ptrdiff_t i = 0; i < n; ++i)
    first.push_back(all[static_cast<std::size_t>(i)].index);
  return first;
}

namespace {

// Sort keys written one after another into blocks that never move, each key after the index
// of its name: a big folder's keys are made without the copies and the spare room of a
// growing buffer.
class KeyBlocks {
public:
  // The key of the name with this index, written and kept; its bytes end in a zero byte.
  const std::uint8_t* add(UCollator* collator, const UChar* text, int32_t length,
                          std::uint32_t index) {
    for (std::size_t room = std::max<std::size_t>(static_cast<std::size_t>(length) * 4 + 16, 64);
         ;) {
      if (blocks_.empty() || blockSize - used_ < room + sizeof index) {
        blocks_.push_back(
            std::make_unique<std::uint8_t[]>(std::max(blockSize, room + sizeof index)));
        used_ = 0;
      }
      std::uint8_t* at = blocks_.back().get() + used_;
      std::memcpy(at, &index, sizeof index);
      int32_t needed =
          ucol_getSortKey(collator, text, length, at + sizeof index, static_cast<int32_t>(room));
      if (needed <= 0) {
        // No key at all: an empty one, that sorts first.
        at[sizeof index] = 0;
        needed = 1;
      }
      if (static_cast<std::size_t>(needed) <= room) {
        used_ += sizeof index + static_cast<std::size_t>(needed);
        return at + sizeof index;
      }
      room = static_cast<std::size_t>(needed);
      used_ = blockSize; // the next try takes a block of its own
    }
  }

  // The plain key of the name with this index, written and kept.
  const std::uint8_t* add(const PlainKeys& plain, std::string_view name, std::uint32_t index) {
    const std::size_t room = name.size() * 2 + 2;
    if (blocks_.empty() || blockSize - used_ < room + sizeof index) {
      blocks_.push_back(std::make_unique<std::uint8_t[]>(std::max(blockSize, room + sizeof index)));
      used_ = 0;
    }
    std::uint8_t* at = blocks_.back().get() + used_;
    std::memcpy(at, &index, sizeof index);
    used_ += sizeof index + plain.write(name, at + sizeof index);
    return at + sizeof index;
  }

  static std::uint32_t indexOf(const std::uint8_t* key) {
    std::uint32_t index = 0;
    std::memcpy(&index, key - sizeof index, sizeof index);
    return index;
  }

private:
  static constexpr std::size_t blockSize = 1 << 20;
  std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
  std::size_t used_ = 0;
};

// A key's first eight bytes, and where the whole of it is.
struct Headed {
  std::uint64_t head;
  const std::uint8_t* key;
};

Headed headed(const std::uint8_t* key) {
  const std::size_t length = std::strlen(reinterpret_cast<const char*>(key)) + 1;
  return {bigEndian(key, length), key};
}

// As keyedBefore: a head whose last byte is not zero is of a key that goes on past it.
bool headedBefore(const Headed& a, const Headed& b) {
  if (a.head != b.head) return a.head < b.head;
  if ((a.head & 0xFF) != 0) {
    const int order = std::strcmp(reinterpret_cast<const char*>(a.key + 8),
                                  reinterpret_cast<const char*>(b.key + 8));
    if (order != 0) return order < 0;
  }
  return KeyBlocks::indexOf(a.key) < KeyBlocks::indexOf(b.key);
}

} // namespace

std::vector<std::uint32_t> browserFirst(std::size_t size,
                                        const std::function<const char*(std::size_t)>& nameAt,
                                        std::size_t count) {
  if (size > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("too many names");
  const std::string locale = collationLocale();
  UCollator* collator = browserCollator(locale);
  constexpr std::size_t perThread = 4096;
  const std::size_t threads = std::clamp<std::size_t>(
      std::min<std::size_t>(size / perThread, std::thread::hardware_concurrency()), 1, 8);
  const std::size_t chunk = std::max<std::size_t>(1, (size + threads - 1) / threads);
  std::vector<KeyBlocks> keys(threads);
  const PlainKeys* plain = plainKeysFor(
      size, [&nameAt](std::size_t i) { return std::string_view(nameAt(i)); }, locale, threads);
  std::vector<std::vector<Headed>> runs(threads);
  const auto part = [&](std::size_t t, UCollator* own) {
    const std::size_t begin = std::min(size, t * chunk);
    const std::size_t end = std::min(size, begin + chunk);
    auto& run = runs[t];
    run.reserve(end - begin);
    std::vector<UChar> wide;
    for (std::size_t i = begin; i < end; ++i) {
      const std::string_view name(nameAt(i));
      if (plain != nullptr) {
        run.push_back(headed(keys[t].add(*plain, name, static_cast<std::uint32_t>(i))));
        continue;
      }
      const int32_t length = sortableUtf16(name, wide);
      run.push_back(headed(keys[t].add(own, wide.data(), length, static_cast<std::uint32_t>(i))));
    }
    const auto n = static_cast<std::ptrdiff_t>(std::min(count, run.size()));
    if (static_cast<std::size_t>(n) * 2 >= run.size()) {
      std::sort(run.begin(), run.end(), headedBefore);
    } else {
      std::partial_sort(run.begin(), run.begin() + n, run.end(), headedBefore);
    }
    run.resize(static_cast<std::size_t>(n));
    run.shrink_to_fit();
  };
  onThreads(threads, collator, part);
  // The runs' heads merged, as many as asked for.
  std::vector<std::uint32_t> first;
  first.reserve(std::min(count, size));
  mergeRuns(runs, count, headedBefore,
            [&first](const Headed& item) { first.push_back(KeyBlocks::indexOf(item.key)); });
  return first;
}

namespace {

// Bytes of a key from its start; past its end, zero.
Keyed keyedAt(const std::uint8_t* key, std::size_t index) {
  const std::size_t length = std::strlen(reinterpret_cast<const char*>(key)) + 1;
  return {{bigEndian(key, length), length > 8 ? bigEndian(key + 8, length - 8) : 0}, key, index};
}

// Keys end in a zero byte and hold no other: a key that ends within the heads has a zero last
// byte there, and equal heads then mean equal keys. The index breaks ties, so that equal names
// keep their order.
bool keyedBefore(const Keyed& a, const Keyed& b) {
  if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
  if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
  if ((a.head[1] & 0xFF) != 0) {
    const int order = std::strcmp(reinterpret_cast<const char*>(a.key + 16),
                                  reinterpret_cast<const char*>(b.key + 16));
    if (order != 0) return order < 0;
  }
  return a.index < b.index;
}

// A batch large enough to be worth a task, small enough that the last one keys quickly.
constexpr std::size_t sortingBatch = 128;
// The last batch, which the reading waits for, is shared among the threads in pieces.
constexpr std::size_t lastPiece = 64;

} // namespace

struct BrowserSorting::Part {
  std::size_t first = 0; // the index of its first name among all added
  std::string names;     // each followed by a zero byte
  std::vector<std::uint32_t> starts;
};

struct BrowserSorting::State {
  using Parts = std::vector<std::shared_ptr<const Part>>;

  std::string locale = collationLocale();
  // While every name has a plain key, batches are keyed plainly a few at once: plain keys are
  // quick enough that handing out each batch on its own cost more than its keys. The first
  // name that needs the collator turns every later batch over to it, and the runs keyed
  // plainly before are keyed again once the last name is in, since plain keys never meet the
  // collator's. Only the reading thread reads or changes `plain` and `waiting`.
  const PlainKeys* plain = PlainKeys::of(locale);
  bool collated = false;
  Parts waiting;
  std::mutex mutex;
  std::condition_variable idle;
  std::size_t running = 0;
  std::exception_ptr failure;
  // The keys that the sorted runs point into.
  std::vector<std::vector<std::uint8_t>> keys;
  // Every sorted run: merged only once asked for the whole order, which may well be after the
  // first few have been shown.
  std::vector<std::vector<Keyed>> runs;
  // The batches of each run keyed plainly; none for a run keyed by the collator.
  std::vector<Parts> plainly;

  // Keys and sorts the names, and puts the run with the others, or in place of the index-th.
  void sort(const std::vector<std::string_view>& views, const std::vector<std::size_t>& indices,
            const PlainKeys* plainKeys, Parts parts, std::size_t replacing = SIZE_MAX) {
    std::vector<std::uint8_t> bytes;
    std::vector<std::size_t> offsets(views.size());
    appendSortKeys(browserCollator(locale), plainKeys, views, 0, views.size(), bytes, offsets);
    std::vector<Keyed> run;
    run.reserve(views.size());
    for (std::size_t i = 0; i < views.size(); ++i)
      run.push_back(keyedAt(bytes.data() + offsets[i], indices[i]));
    std::sort(run.begin(), run.end(), keyedBefore);
    if (plainKeys == nullptr) parts.clear();
    const std::lock_guard lock(mutex);
    if (replacing != SIZE_MAX) {
      keys[replacing] = std::move(bytes);
      runs[replacing] = std::move(run);
      plainly[replacing] = std::move(parts);
      return;
    }
    keys.push_back(std::move(bytes));
    runs.push_back(std::move(run));
    plainly.push_back(std::move(parts));
  }

  static void gather(const Part& part, std::size_t begin, std::size_t end,
                     std::vector<std::string_view>& views, std::vector<std::size_t>& indices) {
    for (std::size_t i = begin; i < end; ++i) {
      const std::size_t stop = i + 1 < part.starts.size() ? part.starts[i + 1] : part.names.size();
      views.emplace_back(part.names.data() + part.starts[i], stop - part.starts[i] - 1);
      indices.push_back(part.first + i);
    }
  }

  // names[begin, end) of one part.
  void sort(const Part& part, std::size_t begin, std::size_t end, const PlainKeys* plainKeys) {
    std::vector<std::string_view> views;
    std::vector<std::size_t> indices;
    gather(part, begin, end, views, indices);
    sort(views, indices, plainKeys, {});
  }

  // Every name of the parts, into one run.
  void sort(Parts parts, const PlainKeys* plainKeys, std::size_t replacing = SIZE_MAX) {
    std::vector<std::string_view> views;
    std::vector<std::size_t> indices;
    for (const auto& part : parts)
      gather(*part, 0, part->starts.size(), views, indices);
    sort(views, indices, plainKeys, std::move(parts), replacing);
  }

  // Runs the work on the threads kept for sorting; a failure is kept for the waiting thread.
  template <class Work> void launch(Work work) {
    {
      const std::lock_guard lock(mutex);
      ++running;
    }
    WorkPool::shared().run([this, work = std::move(work)] {
      kept(work);
      // Told under the lock: the sorting may be gone as soon as it sees none running.
      const std::lock_guard lock(mutex);
      --running;
      idle.notify_all();
    });
  }

  template <class Work> void kept(const Work& work) {
    try {
      work();
    } catch (...) {
      const std::lock_guard lock(mutex);
      if (!failure) failure = std::current_exception();
    }
  }

  void start(std::shared_ptr<const Part> part, std::size_t begin, std::size_t end) {
    launch([this, part = std::move(part), begin, end] { sort(*part, begin, end, nullptr); });
  }

  // A sealed batch, from the reading thread.
  void sealed(std::shared_ptr<const Part> part) {
    if (plain == nullptr) {
      const std::size_t size = part->starts.size();
      start(std::move(part), 0, size);
      return;
    }
    constexpr std::size_t batchesPerRun = 8;
    waiting.push_back(std::move(part));
    if (waiting.size() == batchesPerRun)
      launch([this, parts = std::exchange(waiting, {}), keysOf = plain] { sort(parts, keysOf); });
  }

  // A name without a plain key, from the reading thread.
  void needsCollator() {
    plain = nullptr;
    collated = true;
    for (auto& part : waiting) {
      const std::size_t size = part->starts.size();
      start(std::move(part), 0, size);
    }
    waiting.clear();
  }

  // Once every run is in: those keyed plainly before a name needed the collator, keyed by it.
  void collateAll() {
    if (!collated) return;
    for (std::size_t index = 0; index < plainly.size(); ++index) {
      if (!plainly[index].empty())
        launch([this, index, parts = plainly[index]] { sort(parts, nullptr, index); });
    }
    wait();
  }

  // The waiting thread takes tasks too, rather than sleep while the last batch is keyed.
  void wait() {
    for (;;) {
      {
        const std::lock_guard lock(mutex);
        if (running == 0) return;
      }
      if (!WorkPool::shared().help()) break;
    }
    std::unique_lock lock(mutex);
    idle.wait(lock, [this] { return running == 0; });
  }
};

namespace {

// The indices of the sorted runs merged, into out[at...]: runs[r][begin[r], end[r]) each.
void mergeSlice(const std::vector<std::vector<Keyed>>& runs, const std::vector<std::size_t>& begin,
                const std::vector<std::size_t>& end, std::size_t* out) {
  struct Head {
    const Keyed* at;
    const Keyed* end;
  };
  std::vector<Head> heads;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    if (begin[r] < end[r]) heads.push_back({runs[r].data() + begin[r], runs[r].data() + end[r]});
  }
  const auto after = [](const Head& a, const Head& b) { return keyedBefore(*b.at, *a.at); };
  std::make_heap(heads.begin(), heads.end(), after);
  while (!heads.empty()) {
    std::pop_heap(heads.begin(), heads.end(), after);
    Head& top = heads.back();
    *out++ = top.at->index;
    if (++top.at == top.end)
      heads.pop_back();
    else
      std::push_heap(heads.begin(), heads.end(), after);
  }
}

// The indices of all the runs' records in order. The output is cut in slices at records of the
// longest run, each slice merged on a thread of its own.
std::vector<std::size_t> mergedIndices(const std::vector<std::vector<Keyed>>& runs) {
  std::size_t total = 0;
  std::size_t longest = 0;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    total += runs[r].size();
    if (runs[r].size() > runs[longest].size()) longest = r;
  }
  std::vector<std::size_t> out(total);
  if (total == 0) return out;
  constexpr std::size_t perSlice = 2048;
  const std::size_t slices =
      std::clamp<std::size_t>(total / perSlice, 1, WorkPool::shared().size() + 1);
  // Every record is told apart from every other (the index breaks ties), so a cut at one
  // record splits every run exactly.
  std::vector<std::vector<std::size_t>> cuts(slices + 1, std::vector<std::size_t>(runs.size()));
  for (std::size_t r = 0; r < runs.size(); ++r)
    cuts[slices][r] = runs[r].size();
  for (std::size_t s = 1; s < slices; ++s) {
    const Keyed& at = runs[longest][runs[longest].size() * s / slices];
    for (std::size_t r = 0; r < runs.size(); ++r)
      cuts[s][r] = static_cast<std::size_t>(
          std::lower_bound(runs[r].begin(), runs[r].end(), at, keyedBefore) - runs[r].begin());
  }
  std::vector<std::size_t> starts(slices + 1, 0);
  for (std::size_t s = 1; s <= slices; ++s) {
    for (std::size_t r = 0; r < runs.size(); ++r)
      starts[s] += cuts[s][r];
  }
  std::latch done(static_cast<std::ptrdiff_t>(slices - 1));
  for (std::size_t s = 1; s < slices; ++s) {
    WorkPool::shared().run([&, s] {
      mergeSlice(runs, cuts[s], cuts[s + 1], out.data() + starts[s]);
      done.count_down();
    });
  }
  mergeSlice(runs, cuts[0], cuts[1], out.data());
  done.wait();
  return out;
}

} // namespace

BrowserSorting::BrowserSorting()
    : filling_(std::make_unique<Part>()), state_(std::make_unique<State>()) {}

BrowserSorting::~BrowserSorting() {
  state_->wait();
}

void BrowserSorting::add(std::string_view name) {
  if (state_->plain != nullptr && !state_->plain->keyable(name)) state_->needsCollator();
  filling_->starts.push_back(static_cast<std::uint32_t>(filling_->names.size()));
  filling_->names.append(name);
  filling_->names.push_back('\0');
  ++added_;
  if (filling_->starts.size() == sortingBatch) seal();
}

std::string_view BrowserSorting::name(std::size_t index) const {
  // Every part but the last holds a whole batch.
  const std::size_t at = index / sortingBatch;
  const Part& part = at < parts_.size() ? *parts_[at] : *filling_;
  return part.names.data() + part.starts[index - part.first];
}

void BrowserSorting::seal() {
  std::shared_ptr<const Part> part = std::move(filling_);
  parts_.push_back(part);
  filling_ = std::make_unique<Part>();
  filling_->first = added_;
  // Names of one folder are much alike in length: the next part takes as much room at once.
  filling_->names.reserve(part->names.size() + part->names.size() / 8);
  filling_->starts.reserve(sortingBatch);
  state_->sealed(std::move(part));
}

void BrowserSorting::settle() {
  if (settled_) return;
  settled_ = true;
  const std::size_t last = filling_->starts.size();
  if (last > 0) {
    std::shared_ptr<const Part> part = std::move(filling_);
    parts_.push_back(part);
    filling_ = std::make_unique<Part>();
    filling_->first = added_;
    if (state_->plain != nullptr) {
      state_->waiting.push_back(std::move(part));
    } else {
      const std::size_t pieces =
          std::clamp<std::size_t>(last / lastPiece, 1, WorkPool::shared().size());
      for (std::size_t p = 1; p < pieces; ++p)
        state_->start(part, last * p / pieces, last * (p + 1) / pieces);
      state_->kept([&] { state_->sort(*part, 0, last / pieces, nullptr); });
    }
  }
  // The last few batches keyed plainly, each on a thread of its own and the last here: the
  // reading waits for them.
  if (!state_->waiting.empty()) {
    State::Parts waiting = std::exchange(state_->waiting, {});
    for (std::size_t i = 0; i + 1 < waiting.size(); ++i)
      state_->launch([this, parts = State::Parts{waiting[i]}, keysOf = state_->plain] {
        state_->sort(parts, keysOf);
      });
    state_->kept([&] { state_->sort({waiting.back()}, state_->plain); });
  }
  state_->wait();
  if (state_->failure) std::rethrow_exception(state_->failure);
  state_->collateAll();
  if (state_->failure) std::rethrow_exception(state_->failure);
}

std::vector<std::size_t> BrowserSorting::first(std::size_t count) {
  settle();
  std::vector<std::size_t> out;
  out.reserve(std::min(count, added_));
  mergeRuns(state_->runs, count, keyedBefore,
            [&out](const Keyed& item) { out.push_back(item.index); });
  return out;
}

std::vector<std::size_t> BrowserSorting::order() {
  settle();
  auto out = mergedIndices(state_->runs);
  state_->runs.clear();
  state_->keys.clear();
  return out;
}

std::string newUuid() {
  uuid_t value;
  uuid_generate_random(value);
  char text[37];
  uuid_unparse_upper(value, text);
  return text;
}

std::optional<char> hexByte(std::string_view text, std::size_t at) {
  const auto value = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (at + 1 >= text.size()) return std::nullopt;
  const int high = value(text[at]);
  const int low = value(text[at + 1]);
  if (high < 0 || low < 0) return std::nullopt;
  return static_cast<char>(high * 16 + low);
}

} // namespace tallowmere
