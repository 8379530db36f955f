#include "platform/text.h"

#include <unicode/normalizer2.h>
#include <unicode/ucol.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <uuid/uuid.h>

#include <algorithm>
#include <barrier>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <thread>

namespace tallowmere {
namespace {

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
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
UCollator* browserCollator() {
  thread_local std::string openedFor;
  thread_local std::unique_ptr<UCollator, CollatorClose> collator;
  const std::string locale = collationLocale();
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

// Sort keys for names[begin, end), one after another, each ending in its zero byte.
void appendSortKeys(UCollator* collator, const std::vector<std::string_view>& names,
                    std::size_t begin, std::size_t end, std::vector<std::uint8_t>& keys,
                    std::vector<std::size_t>& offsets) {
  std::vector<UChar> wide;
  std::size_t used = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const auto name = names[i];
    wide.resize(name.size() + 1);
    int32_t length = 0;
    if (isAscii(name)) {
      for (const char c : name)
        wide[static_cast<std::size_t>(length++)] = static_cast<UChar>(c);
    } else {
      UErrorCode status = U_ZERO_ERROR;
      u_strFromUTF8WithSub(wide.data(), static_cast<int32_t>(wide.size()), &length, name.data(),
                           static_cast<int32_t>(name.size()), 0xFFFD, nullptr, &status);
      if (U_FAILURE(status)) length = 0;
    }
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

} // namespace

std::vector<std::size_t> browserOrder(const std::vector<std::string_view>& names) {
  UCollator* collator = browserCollator();
  // Sort keys once per name, then compare bytes: far cheaper than collating every pair. A big
  // folder shares the work among a few threads, each keying and sorting its own part with its
  // own clone of the collator; the sorted parts are merged at the end.
  constexpr std::size_t perThread = 4096;
  const std::size_t threads = std::clamp<std::size_t>(
      std::min<std::size_t>(names.size() / perThread, std::thread::hardware_concurrency()), 1, 8);
  const std::size_t chunk = std::max<std::size_t>(1, (names.size() + threads - 1) / threads);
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
    appendSortKeys(own, names, begin, end, keys[t], offsets);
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
  if (threads == 1) {
    part(0, collator);
  } else {
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < threads; ++t) {
      workers.emplace_back([&, t] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<UCollator, CollatorClose> own(ucol_clone(collator, &status));
        // Keying is a const use of a collator, which ICU allows to share; the clone only
        // spares the threads from contending for it.
        part(t, U_SUCCESS(status) && own ? own.get() : collator);
      });
    }
    for (auto& worker : workers)
      worker.join();
  }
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
  UCollator* collator = browserCollator();
  // Each thread keys its own part and keeps that part's first few; the first few of all are
  // among those.
  constexpr std::size_t perThread = 4096;
  const std::size_t threads = std::clamp<std::size_t>(
      std::min<std::size_t>(names.size() / perThread, std::thread::hardware_concurrency()), 1, 8);
  const std::size_t chunk = std::max<std::size_t>(1, (names.size() + threads - 1) / threads);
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
    appendSortKeys(own, names, begin, end, keys[t], offsets);
    auto& mine = kept[t];
    mine.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i)
      mine.push_back({keys[t].data() + offsets[i], i});
    const auto n = static_cast<std::ptrdiff_t>(std::min(count, mine.size()));
    std::partial_sort(mine.begin(), mine.begin() + n, mine.end(), before);
    mine.resize(static_cast<std::size_t>(n));
  };
  if (threads == 1) {
    part(0, collator);
  } else {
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

struct BrowserSorting::Part {
  std::size_t first = 0; // the index of its first name among all added
  std::string names;     // each followed by a zero byte
  std::vector<std::uint32_t> starts;
  std::vector<std::uint8_t> keys;
  std::vector<Keyed> sorted;
  std::size_t shared = SIZE_MAX; // key bytes that all its keys begin with

  // Keys and sorts the part with its own collator.
  void sort(UCollator* collator) {
    std::vector<std::string_view> views;
    views.reserve(starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) {
      const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : names.size();
      views.emplace_back(names.data() + starts[i], end - starts[i] - 1);
    }
    std::vector<std::size_t> offsets(views.size());
    appendSortKeys(collator, views, 0, views.size(), keys, offsets);
    sorted.reserve(views.size());
    for (std::size_t i = 0; i < views.size(); ++i) {
      const std::uint8_t* key = keys.data() + offsets[i];
      sorted.push_back({{0, 0}, key, first + i});
      std::size_t same = 0;
      const std::uint8_t* one = sorted.front().key;
      while (same < shared && key[same] == one[same] && key[same] != 0)
        ++same;
      shared = same;
    }
    std::sort(sorted.begin(), sorted.end(), [](const Keyed& a, const Keyed& b) {
      const int order =
          std::strcmp(reinterpret_cast<const char*>(a.key), reinterpret_cast<const char*>(b.key));
      return order != 0 ? order < 0 : a.index < b.index;
    });
    std::string().swap(names);
    std::vector<std::uint32_t>().swap(starts);
  }
};

namespace {

// A batch large enough to be worth a thread, small enough that the last one keys quickly.
constexpr std::size_t sortingBatch = 2048;

} // namespace

BrowserSorting::BrowserSorting() : filling_(std::make_unique<Part>()) {}

BrowserSorting::~BrowserSorting() {
  for (auto& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
}

void BrowserSorting::add(std::string_view name) {
  filling_->starts.push_back(static_cast<std::uint32_t>(filling_->names.size()));
  filling_->names.append(name);
  filling_->names.push_back('\0');
  ++added_;
  if (filling_->starts.size() == sortingBatch) seal();
}

void BrowserSorting::seal() {
  auto part = std::move(filling_);
  filling_ = std::make_unique<Part>();
  filling_->first = added_;
  UErrorCode status = U_ZERO_ERROR;
  std::shared_ptr<UCollator> own(ucol_clone(browserCollator(), &status), CollatorClose());
  if (U_FAILURE(status) || !own) throw std::runtime_error("no collator for the sorting");
  Part* sorting = part.get();
  parts_.push_back(std::move(part));
  workers_.emplace_back([sorting, own] { sorting->sort(own.get()); });
}

std::vector<std::size_t> BrowserSorting::order() {
  if (!filling_->starts.empty()) {
    filling_->sort(browserCollator());
    parts_.push_back(std::move(filling_));
    filling_ = std::make_unique<Part>();
  }
  for (auto& worker : workers_)
    worker.join();
  workers_.clear();
  // The parts were sorted on whole keys; merged, they compare what follows the beginning
  // that all keys share, its first bytes held in the records.
  std::size_t shared = SIZE_MAX;
  for (const auto& part : parts_) {
    if (part->sorted.empty()) continue;
    const std::uint8_t* one = parts_.front()->sorted.front().key;
    const std::uint8_t* other = part->sorted.front().key;
    std::size_t same = 0;
    while (same < std::min(shared, part->shared) && one[same] == other[same] && one[same] != 0)
      ++same;
    shared = same;
  }
  std::vector<Keyed> all;
  all.reserve(added_);
  std::vector<std::size_t> bounds{0};
  for (const auto& part : parts_) {
    for (const auto& keyed : part->sorted) {
      const std::size_t rest = std::strlen(reinterpret_cast<const char*>(keyed.key)) + 1 - shared;
      all.push_back({{bigEndian(keyed.key + shared, rest),
                      rest > 8 ? bigEndian(keyed.key + shared + 8, rest - 8) : 0},
                     keyed.key + shared,
                     keyed.index});
    }
    bounds.push_back(all.size());
  }
  const auto before = [](const Keyed& a, const Keyed& b) {
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
    const int order =
        std::strcmp(reinterpret_cast<const char*>(a.key), reinterpret_cast<const char*>(b.key));
    return order != 0 ? order < 0 : a.index < b.index;
  };
  // Runs merged pairwise until one is left, the pairs of a round side by side.
  constexpr std::size_t mergedApart = 16384;
  while (bounds.size() > 2) {
    std::vector<std::size_t> merged{0};
    std::vector<std::future<void>> merging;
    for (std::size_t i = 0; i + 1 < bounds.size(); i += 2) {
      if (i + 2 >= bounds.size()) {
        merged.push_back(bounds[i + 1]);
        continue;
      }
      const auto first = all.begin() + static_cast<std::ptrdiff_t>(bounds[i]);
      const auto middle = all.begin() + static_cast<std::ptrdiff_t>(bounds[i + 1]);
      const auto last = all.begin() + static_cast<std::ptrdiff_t>(bounds[i + 2]);
      const auto merge = [first, middle, last, &before] {
        std::inplace_merge(first, middle, last, before);
      };
      if (bounds[i + 2] - bounds[i] >= mergedApart && bounds.size() > 3)
        merging.push_back(std::async(std::launch::async, merge));
      else
        merge();
      merged.push_back(bounds[i + 2]);
    }
    for (auto& done : merging)
      done.get();
    bounds = std::move(merged);
  }
  std::vector<std::size_t> out;
  out.reserve(all.size());
  for (const auto& keyed : all)
    out.push_back(keyed.index);
  parts_.clear();
  return out;
}

std::string newUuid() {
  uuid_t value;
  uuid_generate_random(value);
  char text[37];
  uuid_unparse_upper(value, text);
  return text;
}

} // namespace tallowmere
