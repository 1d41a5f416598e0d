/*
 * Keeps the text of the packet row while the bar moves over a list, and reads a packet's contents
 * in the background. list() and bar() set which packet counts and drop any running reader; rest()
 * then opens the packet, reuses remembered contents or starts a reader. From there the caller
 * polls reading_fd(), calls show_facts() once patience() has run out, and take_reading() when
 * output comes. Both of those write packet_text_ from facts_text_, which rest() prepared.
 */
#include "platform/terminal/packet_panel.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

#include "platform/packet_reader/packet_description.h"
#include "platform/terminal/status_line.h"

namespace mopkit {

namespace {

// Longer than most packets take to read, short enough not to be waited for.
constexpr std::chrono::milliseconds kPatience{100};

std::string_view WithoutBlanks(std::string_view path) {
  while (!path.empty() && path.back() == ' ') path.remove_suffix(1);
  return path;
}

// The kind of packet a DOS path names, by its extension.
std::optional<PacketType> TypeOf(std::string_view path) {
  // DOS names can come padded: "MAIL.QWK  " is compared as "MAIL.QWK". The match is on capitals
  // only.
  path = WithoutBlanks(path);
  if (path.ends_with(".QWK")) return PacketType::kQwk;
  if (path.ends_with(".REP")) return PacketType::kRep;
  return std::nullopt;
}

// The change time is compared too, since a rewrite that keeps the size and puts the modification
// time back still moves it.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

std::string Bytes(int64_t size) { return std::to_string(size) + (size == 1 ? " byte" : " bytes"); }

// YYYY-MM-DD HH:MM, local time.
std::string LocalMinute(time_t time) {
  tm local{};
  if (localtime_r(&time, &local) == nullptr) return "?";
  char text[32];
  const size_t length = strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return std::string(text, length);
}

}  // namespace

PacketPanel::PacketPanel(PacketLookup& lookup, std::string reader)
    : lookup_(lookup), reader_(std::move(reader)) {}

void PacketPanel::list(const std::vector<std::string>& paths, bool table_full) {
  // A running reader belongs to the old list, so it goes before the paths do.
  stop();
  paths_ = paths;
  item_ = 0;
  rested_ = false;
  tags_.clear();
  packet_text_.clear();
  tagged_text_.clear();
  if (paths_.empty()) return;
  // Runs parallel to paths_; an empty entry means the size was not asked for yet.
  sizes_.assign(paths_.size(), std::nullopt);
  const size_t matched = lookup_.matched();
  // With 255 paths and 300 matches the note reads "255 of 300 matching" and 45 are reported as not
  // listed.
  if (table_full && matched > paths_.size()) {
    note_ = std::to_string(paths_.size()) + " of " + std::to_string(matched) + " matching";
    lookup_.not_listed(matched - paths_.size());
  }
  count_tags();
}

void PacketPanel::bar(int item, std::string_view tags) {
  if (paths_.empty()) return;
  // The row keeps the packet it shows until the bar rests on another, so
  // that keys typed ahead cost it nothing.
  if (item != item_) {
    stop();
    // Clearing this lets rest() look again. It is cleared only after stop(), so rest() never
    // starts a reader while another runs.
    rested_ = false;
  }
  item_ = item;
  if (tags != tags_) {
    tags_ = tags;
    count_tags();
  }
}

void PacketPanel::count_tags() {
  int count = 0;
  int64_t bytes = 0;
  // Tag i belongs to path i; the shorter of the two ends the count, whatever length the program's
  // tags have.
  for (size_t i = 0; i < tags_.size() && i < sizes_.size(); ++i) {
    if (tags_[i] != '1') continue;
    ++count;
    // A path without a listed size is stored as 0, so it adds nothing to the total and is not
    // looked up again.
    if (!sizes_[i]) sizes_[i] = lookup_.listed_size(paths_[i]).value_or(0);
    bytes += *sizes_[i];
  }
  tagged_text_ = count == 0 ? "nothing tagged"
                            : std::to_string(count) + " tagged, " + lookup_.size_words(bytes);
}

std::string PacketPanel::path_under_bar() const {
  // Items count from 1, so item 3 is paths_[2]; 0 means the bar is on nothing yet.
  if (item_ < 1 || static_cast<size_t>(item_) > paths_.size()) return {};
  return paths_[static_cast<size_t>(item_ - 1)];
}

void PacketPanel::rest() {
  const std::string path = path_under_bar();
  if (rested_ || path.empty()) return;
  // Set before the packet is opened, so one that fails to open is not tried again until the bar
  // moves.
  rested_ = true;
  PacketFacts facts = lookup_.open(path);
  const auto known = contents_.find(path);
  // Remembered words hold only for the same unchanged file; otherwise the packet is read again and
  // its entry overwritten.
  if (known != contents_.end() && facts.state == PacketFacts::State::kOpened &&
      SameFile(known->second.status, facts.status)) {
    describe(facts, &known->second.words);
    return;
  }
  // describe() overwrites packet_text_, so the old text is kept here and put back once the reader
  // has started.
  const std::string shown = packet_text_;
  describe(facts, nullptr);
  const auto type = TypeOf(path);
  if (facts.state != PacketFacts::State::kOpened || !type) return;
  reading_ = ReaderProcess::Start(
      reader_, {*type == PacketType::kQwk ? "QWK" : "REP", std::to_string(::getpid())},
      facts.fd.get());
  reading_path_ = path;
  reading_status_ = facts.status;
  reading_type_ = *type;
  if (!reading_) {
    // The helper is missing or cannot start: that is said, not retried.
    contents_[path] = {facts.status, "could not be read"};
    describe(facts, &contents_[path].words);
    return;
  }
  // The new facts wait in facts_text_ while the row goes back to what it showed.
  facts_text_ = std::exchange(packet_text_, shown);
  facts_shown_ = false;
  reading_since_ = std::chrono::steady_clock::now();
}

std::optional<std::chrono::milliseconds> PacketPanel::patience() const {
  if (!reading_ || facts_shown_) return std::nullopt;
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - reading_since_);
  // Never negative: after 30 ms 70 are left, after 130 ms none.
  return std::max(kPatience - waited, std::chrono::milliseconds{0});
}

bool PacketPanel::show_facts() {
  if (!reading_ || facts_shown_) return false;
  facts_shown_ = true;
  const bool changed = packet_text_ != facts_text_;
  packet_text_ = facts_text_;
  return changed;
}

bool PacketPanel::take_reading() {
  if (!reading_ || !reading_->read_available()) return false;
  const auto line = reading_->answer();
  // No answer and an answer that does not parse both end up as "could not be read".
  const auto contents = line ? FromLine(*line) : std::nullopt;
  std::string words =
      contents ? DescribePacketContents(*contents, reading_type_) : "could not be read";
  // The answer has been copied out by now, and with the reader gone reading_fd() gives -1.
  reading_.reset();
  contents_[reading_path_] = {reading_status_, std::move(words)};
  if (reading_path_ != path_under_bar()) return false;
  // Built from facts_text_ rather than from the row, so the result is the same whether or not
  // show_facts() ran first.
  packet_text_ = facts_text_ + std::string(kRowSeparator) + contents_[reading_path_].words;
  return true;
}

void PacketPanel::describe(const PacketFacts& facts, const std::string* contents) {
  using State = PacketFacts::State;
  const std::string separator(kRowSeparator);
  std::string what;
  switch (facts.state) {
    case State::kOpened:
      what = Bytes(facts.status.st_size) + separator + LocalMinute(facts.status.st_mtim.tv_sec);
      if (contents != nullptr) what += separator + *contents;
      break;
    case State::kChanged:
      what = "changed since it was listed";
      break;
    case State::kNotAFile:
      what = "not a regular file";
      break;
    case State::kGone:
      what = "no longer there";
      break;
    case State::kUnreadable:
      what = "could not be read";
      break;
    case State::kUnknown:
      // There is not even a name to show, so the row's packet part becomes empty.
      packet_text_.clear();
      return;
  }
  packet_text_ = facts.name + separator + what;
}

}  // namespace mopkit
