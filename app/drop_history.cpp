#include "app/drop_history.h"

#include "app/messages.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <type_traits>

namespace tallowmere {
namespace {

// "TMDH", then the format's number: a file of another kind or a later format reads as damage.
constexpr std::string_view magic{"TMDH\x01\x00\x00\x00", 8};

enum Flags : std::uint8_t {
  hasReceipt = 1,
  hasItem = 2,
  sourceFolder = 4,
  outputFolder = 8,
  itemFolder = 16,
};

std::uint64_t checksum(std::string_view bytes) {
  std::uint64_t value = 0xcbf29ce484222325ull;
  for (const char c : bytes)
    value = (value ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  return value;
}

// Little-endian, fixed widths; texts carry their length first, so that any byte goes.
class Writer {
public:
  explicit Writer(std::string& out) : out_(out) {}
  template <class T> void number(T value) {
    const auto bits = static_cast<std::uint64_t>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
      out_ += static_cast<char>(bits >> (8 * i));
  }
  void text(const std::string& value) {
    number<std::uint32_t>(static_cast<std::uint32_t>(value.size()));
    out_ += value;
  }
  void digests(const DropReceipt::Digest& values) {
    number<std::uint64_t>(values.size());
    const std::size_t at = out_.size();
    out_.resize(at + values.size() * 8);
    char* p = out_.data() + at;
    for (const auto value : values) {
      for (std::size_t i = 0; i < 8; ++i)
        *p++ = static_cast<char>(value >> (8 * i));
    }
  }

private:
  std::string& out_;
};

class Reader {
public:
  explicit Reader(std::string_view in) : in_(in) {}
  template <class T> T number() {
    const auto bytes = take(sizeof(T));
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
      bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return static_cast<T>(bits);
  }
  std::string text() {
    const auto size = number<std::uint32_t>();
    return std::string(take(size));
  }
  DropReceipt::Digest digests() {
    const auto count = number<std::uint64_t>();
    if (count > (in_.size() - at_) / 8) throw std::runtime_error("cut short");
    DropReceipt::Digest values(count);
    const auto bytes = take(count * 8);
    const char* p = bytes.data();
    for (auto& value : values) {
      for (std::size_t i = 0; i < 8; ++i)
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(*p++)) << (8 * i);
    }
    return values;
  }
  bool done() const { return at_ == in_.size(); }

private:
  std::string_view take(std::size_t size) {
    if (size > in_.size() - at_) throw std::runtime_error("cut short");
    const auto bytes = in_.substr(at_, size);
    at_ += size;
    return bytes;
  }

  std::string_view in_;
  std::size_t at_ = 0;
};

Url location(const std::string& path, bool folder) {
  if (!path.starts_with('/') || path.find('\0') != std::string::npos)
    throw std::runtime_error("not a path");
  return Url::file(path, folder);
}

constexpr std::size_t versionSize = 2 + 8 * 9;

// What the entry takes in the file.
std::size_t encodedSize(const DropEntry& entry) {
  std::size_t size = 8 + 8 + 1 + 1 + 1 + 4 * 3 + entry.source.path().size() +
                     entry.output.path().size() + entry.refusal.size();
  if (entry.item) size += 4 + entry.item->path().size();
  if (entry.receipt) size += versionSize + 8 + entry.receipt->children.size() * 8;
  return size;
}

void write(Writer& out, const DropEntry& entry) {
  std::uint8_t flags = 0;
  if (entry.receipt) flags |= hasReceipt;
  if (entry.item) flags |= hasItem;
  if (entry.source.hasDirectoryPath()) flags |= sourceFolder;
  if (entry.output.hasDirectoryPath()) flags |= outputFolder;
  if (entry.item && entry.item->hasDirectoryPath()) flags |= itemFolder;
  out.number(entry.id);
  out.number(entry.when);
  out.number(static_cast<std::uint8_t>(entry.standing));
  out.number(static_cast<std::uint8_t>(entry.moved));
  out.number(flags);
  out.text(entry.source.path());
  out.text(entry.output.path());
  out.text(entry.refusal);
  if (entry.item) out.text(entry.item->path());
  if (const auto& r = entry.receipt) {
    r->version.eachField([&out](auto field) { out.number(field); });
    out.digests(r->children);
  }
}

DropEntry read(Reader& in) {
  DropEntry entry;
  entry.id = in.number<std::uint64_t>();
  entry.when = in.number<std::int64_t>();
  const auto standing = in.number<std::uint8_t>();
  if (standing > static_cast<std::uint8_t>(DropEntry::Standing::unverified))
    throw std::runtime_error("unknown standing");
  entry.standing = static_cast<DropEntry::Standing>(standing);
  const auto moved = in.number<std::uint8_t>();
  if (moved > 1) throw std::runtime_error("not a flag");
  entry.moved = moved == 1;
  const auto flags = in.number<std::uint8_t>();
  if (flags >= 32) throw std::runtime_error("unknown flags");
  entry.source = location(in.text(), flags & sourceFolder);
  entry.output = location(in.text(), flags & outputFolder);
  entry.refusal = in.text();
  if (flags & hasItem) entry.item = location(in.text(), flags & itemFolder);
  if (flags & hasReceipt) {
    DropReceipt::Version v;
    v.eachField(
        [&in](auto& field) { field = in.number<std::remove_reference_t<decltype(field)>>(); });
    auto children = in.digests();
    if (!std::is_sorted(children.begin(), children.end()))
      throw std::runtime_error("digest out of order");
    entry.receipt = std::make_shared<const ReceiptRecord>(
        ReceiptRecord{entry.source, entry.output, entry.moved, v, std::move(children)});
  } else if (entry.standing == DropEntry::Standing::undoable) {
    throw std::runtime_error("undoable without a receipt");
  }
  return entry;
}

} // namespace

bool DropEntry::operator==(const DropEntry& other) const {
  const bool sameReceipt =
      receipt && other.receipt ? *receipt == *other.receipt : !receipt && !other.receipt;
  return id == other.id && when == other.when && source == other.source && output == other.output &&
         moved == other.moved && sameReceipt && standing == other.standing &&
         refusal == other.refusal && item == other.item;
}

std::string DropHistory::encode(std::vector<DropEntry> entries, std::size_t limit) {
  std::size_t size = magic.size() + 4 + 8;
  for (const auto& entry : entries)
    size += encodedSize(entry);
  while (!entries.empty() && size > limit) {
    size -= encodedSize(entries.back());
    entries.pop_back();
  }
  std::string out;
  out.reserve(size);
  out += magic;
  Writer writer(out);
  writer.number(static_cast<std::uint32_t>(entries.size()));
  for (const auto& entry : entries)
    write(writer, entry);
  writer.number(checksum(out));
  return out;
}

std::vector<DropEntry> DropHistory::decode(std::string_view bytes) {
  if (!bytes.starts_with(magic) || bytes.size() < magic.size() + 4 + 8)
    throw std::runtime_error("not a drop history");
  const auto body = bytes.substr(0, bytes.size() - 8);
  Reader sum(bytes.substr(body.size()));
  if (sum.number<std::uint64_t>() != checksum(body)) throw std::runtime_error("damaged");
  Reader in(body.substr(magic.size()));
  const auto count = in.number<std::uint32_t>();
  if (count > capacity) throw std::runtime_error("too many drops");
  std::vector<DropEntry> entries;
  for (std::uint32_t i = 0; i < count; ++i) {
    entries.push_back(read(in));
    if (i > 0 && entries[i].id >= entries[i - 1].id) throw std::runtime_error("out of order");
  }
  if (!in.done()) throw std::runtime_error("trailing bytes");
  return entries;
}

DropHistory::DropHistory(Loop& loop, Services& services)
    : services_(services), saver_(loop.serial("local.tallowmere.drop-history")) {
  const auto bytes = services.readState(fileName, sizeLimit);
  if (!bytes) return;
  try {
    entries_ = decode(*bytes);
  } catch (const std::runtime_error&) {
    std::fprintf(stderr, "%s: %s\n", message::commandName,
                 message::stateFileDamaged(fileName).c_str());
    return;
  }
  if (!entries_.empty()) next_ = entries_.front().id + 1;
}

const DropEntry* DropHistory::find(std::uint64_t id) const {
  const auto found =
      std::ranges::find_if(entries_, [id](const DropEntry& entry) { return entry.id == id; });
  return found == entries_.end() ? nullptr : &*found;
}

std::uint64_t DropHistory::add(DropEntry entry) {
  entry.id = next_++;
  entries_.insert(entries_.begin(), std::move(entry));
  if (entries_.size() > capacity)
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(capacity), entries_.end());
  save();
  return entries_.front().id;
}

void DropHistory::update(std::uint64_t id, const std::function<void(DropEntry&)>& change) {
  for (auto& entry : entries_) {
    if (entry.id != id) continue;
    change(entry);
    save();
    return;
  }
}

void DropHistory::save() {
  // The entries share their digests: the copy is small, and the work of encoding and writing
  // a large history stays off the main thread.
  saver_->async([&services = services_, entries = entries_] {
    static std::atomic<bool> told{false};
    try {
      services.writeState(fileName, encode(entries));
    } catch (const std::system_error& error) {
      if (!told.exchange(true))
        std::fprintf(stderr, "%s: %s\n", message::commandName,
                     message::stateFileNotSaved(fileName, error.what()).c_str());
    }
  });
}

} // namespace tallowmere
