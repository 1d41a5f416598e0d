#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/removal.h"

namespace mopkit {

// A host path as the record prints it: as it is where every byte is a
// printable character of valid UTF-8 with no meaning to a shell; in single
// quotes where some byte means something to a shell; and with control bytes
// and invalid UTF-8 written as $'\ooo' escapes, so that no name can move the
// cursor or pass for another in the terminal. Where the character set is not
// UTF-8 (`utf8` false: the C locale, say), every byte above 7Fh is escaped so.
std::string QuoteHostPath(std::string_view path, bool utf8 = true);

// Whether the locale's character set (LC_CTYPE, as the environment sets it)
// is UTF-8; read without changing the program's own locale.
bool LocaleIsUtf8();

// A size as the list of packets shows it: "1 byte", "9999999 bytes", then
// "11719K", "5120M" (of 1,024, rounded up, at most six digits).
std::string FormatSize(int64_t bytes);

// "mopkit: 45 more matching packets were not listed", with its newline.
std::string NotListedLine(size_t count);

// What the run says on standard error after its end, in this order: the
// record's kept lines (under -q, where the record itself is left out), the
// line of the packets the list could not hold (none for 0), and each shared
// trash that the moves passed over, and why: once each, in the order first
// given.
std::string ClosingNote(std::string_view kept_lines, size_t not_listed,
                        const std::vector<std::string>& passed_over_trashes);

// What the run did to each packet it was asked to delete, as the lines that
// the launcher prints once the terminal is restored.
class DeletionRecord {
 public:
  // `dry_run` and `trash` name what the run was asked to do, for the closing
  // line of a run that did none of it.
  // `utf8`: the character set names are quoted for (QuoteHostPath).
  DeletionRecord(bool dry_run, bool trash, bool utf8 = true)
      : dry_run_(dry_run), trash_(trash), utf8_(utf8) {}

  void add(const dos::Removal& removal);
  // One line for each packet and a closing line with the counts and the
  // total size; nothing when nothing was asked.
  std::string text() const;
  // Only the lines of the packets that were kept.
  const std::string& kept_lines() const { return kept_lines_; }
  // Whether every packet it was asked to delete went (or would have gone, in
  // a dry run); true when it was asked none.
  bool everything_went() const { return kept_ == 0; }

 private:
  bool dry_run_;
  bool trash_;
  bool utf8_;
  std::string lines_;
  std::string kept_lines_;
  int done_ = 0;
  int kept_ = 0;
  int64_t done_bytes_ = 0;
  // Where the packets were; empty when they were in more than one directory.
  std::string directory_;
  bool one_directory_ = true;
};

}  // namespace mopkit
