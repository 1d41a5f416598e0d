#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/owned_fd.h"
#include "platform/packet_reader/packet_contents.h"
#include "platform/terminal/reader_process.h"

namespace mopkit {

// A listed packet as the host finds it when the bar rests on it.
struct PacketFacts {
  enum class State {
    kOpened,      // `fd` reads the very file that was listed
    kChanged,     // replaced or rewritten since it was listed
    kNotAFile,    // a directory, a link, a pipe or a device
    kGone,        // no longer there
    kUnreadable,  // the host would not tell or open it
    kUnknown,     // not a packet the listing holds
  };
  State state = State::kUnknown;
  std::string name;  // printable, as the record shows host names
  // The entry as it is now, a link not followed; set but for kGone,
  // kUnreadable and kUnknown.
  struct stat status {};
  OwnedFd fd;
};

// What the host asks of the launcher about the packets a list holds, by the
// DOS paths that the program's deletes name.
class PacketLookup {
 public:
  virtual ~PacketLookup() = default;
  // How many packets the listing's search matched, listed or not.
  virtual size_t matched() = 0;
  virtual PacketFacts open(const std::string& dos_path) = 0;
  // The size the list shows; none for a path it does not hold.
  virtual std::optional<int64_t> listed_size(const std::string& dos_path) = 0;
  // A total size as the record writes it.
  virtual std::string size_words(int64_t bytes) = 0;
  // Told once for a list that could not hold `count` of the matches.
  virtual void not_listed(size_t count) = 0;
};

// What the rows below the picture say of the program's packet list: the
// packet under the bar, by its host name, size, time and what it holds,
// and what is tagged. The packet's contents are read by a helper program,
// one packet at a time, only while the bar rests; what was read is kept
// for the run, for as long as the packet stays the file that was listed.
class PacketPanel {
 public:
  // `reader`: the helper program, run as `reader QWK|REP PARENT_PID` with
  // the packet on its standard input.
  PacketPanel(PacketLookup& lookup, std::string reader);

  // The list about to be shown holds these paths (item 1 first); none: it
  // has been left.
  void list(const std::vector<std::string>& paths, bool table_full);
  // The list shows `item` under its bar and holds `tags`. A move stops the
  // reading of the packet it leaves.
  void bar(int item, std::string_view tags);

  bool listing() const { return !paths_.empty(); }
  // "255 of 300 matching" while a full list could not hold every match.
  const std::string& note() const { return note_; }
  // The packet under the bar and what is tagged, for the row.
  const std::string& packet_text() const { return packet_text_; }
  const std::string& tagged_text() const { return tagged_text_; }

  // The bar rests: looks at the packet under it afresh, and starts reading
  // what it holds unless that is known; once until the bar moves. While it
  // is read the row keeps what it showed, so that a packet read at once
  // costs the row one change, not two.
  void rest();
  // How long the row may wait for that: none when it waits for nothing.
  std::optional<std::chrono::milliseconds> patience() const;
  // Past that, the packet's name, size and time are shown while the rest is
  // read; true when the row's text changed.
  bool show_facts();
  // The pipe to poll for what is being read; -1 for none.
  int reading_fd() const { return reading_ ? reading_->output_fd() : -1; }
  // Takes what the reader said; true when the row's text changed.
  bool take_reading();
  // Stops any reading, at once.
  void stop() { reading_.reset(); }

 private:
  // What a packet was read to hold, and of which file.
  struct Contents {
    struct stat status;
    std::string words;
  };
  std::string path_under_bar() const;
  void describe(const PacketFacts& facts, const std::string* contents);
  void count_tags();

  PacketLookup& lookup_;
  std::string reader_;
  std::vector<std::string> paths_;
  // Each listed size once it was needed: most lists are left with few tags.
  std::vector<std::optional<int64_t>> sizes_;
  int item_ = 0;
  bool rested_ = false;
  std::string tags_;
  std::string note_;
  std::string packet_text_;
  std::string tagged_text_;
  std::unordered_map<std::string, Contents> contents_;
  std::unique_ptr<ReaderProcess> reading_;
  std::string reading_path_;
  // The row's text for the packet being read, until what it holds is known,
  // and since when.
  std::string facts_text_;
  bool facts_shown_ = false;
  std::chrono::steady_clock::time_point reading_since_;
  struct stat reading_status_ {};
  PacketType reading_type_ = PacketType::kQwk;
};

}  // namespace mopkit
