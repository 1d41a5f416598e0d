#include "app/launcher/deletion_record.h"

#include <langinfo.h>
#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "biosutil/size_units.h"
#include "platform/core/utf8.h"

namespace mopkit {

namespace {

using Outcome = dos::Removal::Outcome;

// Bytes that mean something to a shell, which single quotes make plain.
constexpr std::string_view kShellSpecial = " !\"#$&'()*,;<=>?[\\]^`{|}~";

// Whether the C library calls the character printable in a UTF-8 locale,
// whatever the locale of the run; none is where there is no UTF-8 locale.
bool IsPrintable(char32_t code) {
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  return utf8 != locale_t{} && iswprint_l(static_cast<wint_t>(code), utf8) != 0;
}

// The length of the valid, printable UTF-8 character at `at`; 0 when the
// byte there starts none (a control byte, a broken sequence, a character the
// C library calls unprintable: a line or paragraph separator, an unassigned
// code point).
size_t PrintableLength(std::string_view text, size_t at, bool utf8) {
  const auto first = static_cast<unsigned char>(text[at]);
  if (first < 0x20 || first == 0x7F) return 0;
  if (first < 0x80) return 1;
  if (!utf8) return 0;
  const auto character = DecodeUtf8At(text, at);
  return character && IsPrintable(character->code) ? character->length : 0;
}

std::string Escaped(unsigned char byte) {
  switch (byte) {
    case '\a':
      return "\\a";
    case '\b':
      return "\\b";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\v':
      return "\\v";
    case '\f':
      return "\\f";
    case '\r':
      return "\\r";
    case 0x1B:
      return "\\E";
    default:
      break;
  }
  std::array<char, 8> octal{};
  std::snprintf(octal.data(), octal.size(), "\\%03o", byte);
  return octal.data();
}

const char* VerbOf(Outcome outcome) {
  switch (outcome) {
    case Outcome::kDeleted:
      return "deleted";
    case Outcome::kTrashed:
      return "trashed";
    case Outcome::kWouldDelete:
      return "would delete";
    case Outcome::kWouldTrash:
      return "would trash";
    case Outcome::kKept:
      break;
  }
  return "kept";
}

}  // namespace

std::string QuoteHostPath(std::string_view path, bool utf8) {
  bool plain = !path.empty();
  bool printable = true;
  for (size_t at = 0; at < path.size();) {
    const size_t length = PrintableLength(path, at, utf8);
    if (length == 0) {
      printable = false;
      break;
    }
    if (length == 1 && kShellSpecial.find(path[at]) != std::string_view::npos) plain = false;
    at += length;
  }
  if (plain && printable) return std::string(path);
  // Quoted runs of printable characters and $'...' runs of the rest.
  std::string quoted;
  bool in_quotes = false;
  bool in_escapes = false;
  const auto close = [&] {
    if (in_quotes || in_escapes) quoted += '\'';
    in_quotes = in_escapes = false;
  };
  for (size_t at = 0; at < path.size();) {
    const size_t length = PrintableLength(path, at, utf8);
    if (length == 0) {
      if (!in_escapes) {
        close();
        quoted += "$'";
        in_escapes = true;
      }
      quoted += Escaped(static_cast<unsigned char>(path[at]));
      ++at;
    } else if (path[at] == '\'') {
      close();
      quoted += "\\'";
      ++at;
    } else {
      if (!in_quotes) {
        close();
        quoted += '\'';
        in_quotes = true;
      }
      quoted.append(path.substr(at, length));
      at += length;
    }
  }
  close();
  return quoted.empty() ? "''" : quoted;
}

std::string NotListedLine(size_t count) {
  return "mopkit: " + std::to_string(count) +
         (count == 1 ? " more matching packet was not listed\n"
                     : " more matching packets were not listed\n");
}

std::string ClosingNote(std::string_view kept_lines, size_t not_listed,
                        const std::vector<std::string>& passed_over_trashes) {
  std::string note(kept_lines);
  if (not_listed > 0) note += NotListedLine(not_listed);
  for (auto it = passed_over_trashes.begin(); it != passed_over_trashes.end(); ++it) {
    // Each once, however many packets passed it over.
    if (std::find(passed_over_trashes.begin(), it, *it) == it) note += "mopkit: " + *it + '\n';
  }
  return note;
}

bool LocaleIsUtf8() {
  // The environment's locale, looked at apart: the program's own stays "C",
  // so that nothing else (strerror's language, say) changes with it.
  const locale_t environment = newlocale(LC_CTYPE_MASK, "", locale_t{});
  if (environment == locale_t{}) return false;
  const bool utf8 = std::string_view(nl_langinfo_l(CODESET, environment)) == "UTF-8";
  freelocale(environment);
  return utf8;
}

std::string FormatSize(int64_t bytes) {
  const auto size = static_cast<uint64_t>(std::max<int64_t>(bytes, 0));
  const std::string shown = SizeInUnits(size);
  // The list's figure, with its unit named where it is plain bytes.
  if (shown.back() >= '0' && shown.back() <= '9') return shown + (size == 1 ? " byte" : " bytes");
  return shown;
}

void DeletionRecord::add(const dos::Removal& removal) {
  const size_t line_start = lines_.size();
  lines_ += "mopkit: ";
  lines_ += VerbOf(removal.outcome);
  lines_ += ' ';
  lines_ += QuoteHostPath(removal.host_path.native(), utf8_);
  if (removal.size >= 0) lines_ += " (" + FormatSize(removal.size) + ")";
  const bool kept = removal.outcome == Outcome::kKept;
  if (kept) {
    lines_ += ": " + removal.why;
    ++kept_;
  } else {
    ++done_;
    done_bytes_ += std::max<int64_t>(removal.size, 0);
  }
  lines_ += '\n';
  if (kept) kept_lines_ += lines_.substr(line_start);
  const std::string directory = removal.host_path.parent_path().native();
  if (done_ + kept_ == 1) {
    directory_ = directory;
  } else if (directory != directory_) {
    one_directory_ = false;
  }
}

std::string DeletionRecord::text() const {
  if (done_ + kept_ == 0) return {};
  const Outcome asked = dry_run_ ? (trash_ ? Outcome::kWouldTrash : Outcome::kWouldDelete)
                                 : (trash_ ? Outcome::kTrashed : Outcome::kDeleted);
  std::string closing = "mopkit: ";
  closing += VerbOf(asked);
  closing += ' ' + std::to_string(done_) + (done_ == 1 ? " packet" : " packets");
  if (done_ > 0) closing += " (" + FormatSize(done_bytes_) + ")";
  if (one_directory_) closing += " in " + QuoteHostPath(directory_, utf8_);
  if (kept_ > 0) closing += ", kept " + std::to_string(kept_);
  return lines_ + closing + '\n';
}

}  // namespace mopkit
