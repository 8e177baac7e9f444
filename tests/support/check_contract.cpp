#include "check_contract.h"

#include <algorithm>
#include <string_view>

#include "check/check_run.h"
#include "memory_run.h"

namespace zelbrim::testing {

checker_result run_checker(const std::string& books, const std::string& text, bool rtl,
                           std::vector<std::string> extra,
                           std::map<std::string, std::string> more_files, std::size_t max_read) {
  more_files["books.txt"] = books;
  memory_run_options options;
  options.max_read = max_read;
  memory_environment environment(std::move(more_files), text, options);
  std::vector<std::string> all = {"zelbrim-check"};
  if (rtl) all.push_back("--rtl");
  all.insert(all.end(), extra.begin(), extra.end());
  all.push_back("books.txt");
  std::vector<const char*> argv;
  for (const std::string& arg : all) argv.push_back(arg.c_str());
  int status = check::run_check(argv, environment);
  return {status, environment.output().contents(), environment.error().contents()};
}

namespace {

std::size_t count_of(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size()))
    ++count;
  return count;
}

// The first `lines` lines of `text`, each with its line feed; all of it when it has fewer.
std::string first_lines(const std::string& text, std::uint64_t lines) {
  std::size_t end = 0;
  for (std::uint64_t i = 0; i < lines; ++i) {
    std::size_t lf = text.find('\n', end);
    if (lf == std::string::npos) return text;
    end = lf + 1;
  }
  return text.substr(0, end);
}

// What ended a zelbrim run: the fixed message at the end of standard error, or nothing.
std::string_view stop_message(const run_result& run) {
  if (run.status == 0) return {};
  for (std::string_view text : {"processing books file", "Error parsing heading", "Verses out of sequence.",
                                "Error writing output", "Error reading input", "Out of memory",
                                "Cannot open books file", "Usage: "}) {
    if (run.errors.ends_with(text)) return text;
  }
  return "unknown";
}

// Largest document zelbrim may write here: a verse number far beyond the last asks for
// billions of filler verses, and such a run tells nothing.
constexpr std::size_t contract_output_limit = 4 << 20;

run_result run_converter(const std::string& books, const std::string& text, bool rtl, bool utf8) {
  memory_run_options options;
  options.output_limit = contract_output_limit;
  std::vector<std::string> args = {"Sample", "A sample text"};
  if (rtl) args.push_back("h");
  if (utf8) args.push_back("u");
  return run_in_memory(books, text, args, options);
}

// The smallest number of lines of `whole` with which `stops` holds; it holds for all of it.
template <class Stops>
std::uint64_t stopping_line(const std::string& whole, Stops stops) {
  std::uint64_t low = 1, high = static_cast<std::uint64_t>(std::count(whole.begin(), whole.end(), '\n')) + 1;
  while (low < high) {
    std::uint64_t middle = low + (high - low) / 2;
    if (stops(first_lines(whole, middle)))
      high = middle;
    else
      low = middle + 1;
  }
  return low;
}

}  // namespace

std::string contract_violation(const std::string& books, const std::string& text, bool rtl, bool utf8) {
  run_result converted = run_converter(books, text, rtl, utf8);
  std::string_view stop = stop_message(converted);
  // A run cut short by its output limit says nothing about where zelbrim would stop.
  if (stop == "Error writing output") return {};
  checker_result checked = run_checker(books, text, rtl, utf8 ? std::vector<std::string>{"--utf8"} : std::vector<std::string>{});
  bool converter_error = stop == "processing books file" || stop == "Error parsing heading" ||
                         stop == "Verses out of sequence.";
  if (!converter_error && stop.empty() == false) return "zelbrim ended with " + std::string(stop);
  if (checked.status != (converter_error ? 1 : 0))
    return "checker status " + std::to_string(checked.status) + ", zelbrim ended with \"" +
           std::string(stop) + "\"";
  if (converter_error) {
    // The first line "FILE:LINE: error: ... [TAG]"; FILE holds no colon here, and a quote in
    // the message may hold anything printable.
    std::string head, tag;
    for (std::size_t begin = 0; begin < checked.diagnostics.size();) {
      std::size_t end = checked.diagnostics.find('\n', begin);
      std::string_view line = std::string_view(checked.diagnostics).substr(begin, end - begin);
      begin = end + 1;
      std::size_t file_end = line.find(':');
      std::size_t line_end = line.find(':', file_end + 1);
      if (line.substr(line_end, 9) != ": error: ") continue;
      head = std::string(line.substr(0, line_end));
      std::size_t tag_at = line.rfind(" [");
      tag = std::string(line.substr(tag_at + 2, line.size() - tag_at - 3));
      break;
    }
    if (head.empty()) return "status 1 without an error";
    std::string expected_file, expected_tag;
    std::uint64_t expected_line;
    if (stop == "processing books file") {
      expected_file = "books.txt";
      expected_tag = "books-file";
      expected_line = stopping_line(books, [&](const std::string& part) {
        return stop_message(run_converter(part, text, rtl, utf8)) == "processing books file";
      });
    } else {
      expected_file = "<stdin>";
      expected_tag = stop == "Error parsing heading" ? "heading-number" : "verse-order";
      expected_line = stopping_line(text, [&](const std::string& part) {
        return stop_message(run_converter(books, part, rtl, utf8)) == stop;
      });
    }
    std::string expected = expected_file + ":" + std::to_string(expected_line);
    if (head != expected || tag != expected_tag)
      return "first error at " + head + " [" + tag + "], zelbrim stops at " + expected + " [" +
             expected_tag + "]";
    return {};
  }
  // The summary's numbers in order: books, chapters, verses, fillers, skipped lines, ignored
  // lines, errors, warnings.
  // The summary is the last line; a note may stand before it.
  std::string_view summary = checked.summary;
  if (std::size_t last = summary.rfind("\nzelbrim-check: "); last != std::string_view::npos)
    summary.remove_prefix(last + 1);
  std::vector<std::uint64_t> numbers;
  for (std::size_t i = 0; i < summary.size();) {
    if (summary[i] < '0' || summary[i] > '9') {
      ++i;
      continue;
    }
    std::uint64_t value = 0;
    for (; i < summary.size() && summary[i] >= '0' && summary[i] <= '9'; ++i)
      value = value * 10 + static_cast<std::uint64_t>(summary[i] - '0');
    numbers.push_back(value);
  }
  if (numbers.size() != 8) return "summary unreadable: " + checked.summary;
  const std::string& document = converted.output;
  std::vector<std::uint64_t> expected = {
      count_of(document, "<BOOK "), count_of(document, "<CHAPTER>"), count_of(document, "<VERSE>"),
      count_of(document, "</VERSE>\r\n\r\n"), count_of(converted.errors, "\nSkipping: \"")};
  for (std::size_t i = 0; i < expected.size(); ++i)
    if (numbers[i] != expected[i])
      return "count " + std::to_string(i) + " is " + std::to_string(numbers[i]) + ", zelbrim wrote " +
             std::to_string(expected[i]) + "; summary: " + checked.summary;
  return {};
}

namespace {

// The tag at the end of each GNU line but the notes, in order; `without_translation` receives
// the lines other than those of the checks of the translation.
std::vector<std::string> gnu_tags(const std::string& lines, std::string* without_translation) {
  std::vector<std::string> tags;
  for (std::size_t begin = 0; begin < lines.size();) {
    std::size_t end = lines.find('\n', begin);
    std::string_view line = std::string_view(lines).substr(begin, end - begin);
    begin = end + 1;
    std::size_t tag_at = line.rfind(" [");
    std::string tag(line.substr(tag_at + 2, line.size() - tag_at - 3));
    // A note belongs to the finding before it, which the other forms carry it in. FILE holds no
    // colon here, and a quote in the message may hold anything printable.
    // The count of findings not shown stands alone.
    std::size_t line_end = line.find(':', line.find(':') + 1);
    bool count_note = line.find("] not shown; --all shows them [") != std::string_view::npos;
    if (line.substr(line_end, 8) != ": note: " || count_note) tags.push_back(tag);
    if (tag != "repeated-word" && tag != "unmatched-pair") {
      *without_translation += line;
      *without_translation += '\n';
    }
  }
  return tags;
}

// The tags that follow `before` in `text`, in order: `"tag":"` in JSON, `"ruleId":"` in SARIF.
std::vector<std::string> tags_after(const std::string& text, std::string_view before) {
  std::vector<std::string> tags;
  for (std::size_t at = text.find(before); at != std::string::npos; at = text.find(before, at + 1)) {
    std::size_t start = at + before.size();
    tags.push_back(text.substr(start, text.find('"', start) - start));
  }
  return tags;
}

}  // namespace

std::string formats_violation(const std::string& books, const std::string& text, bool rtl) {
  checker_result plain = run_checker(books, text, rtl);
  checker_result gnu = run_checker(books, text, rtl, {"--enable", "all"});
  std::string others;
  std::vector<std::string> tags = gnu_tags(gnu.diagnostics, &others);
  if (others != plain.diagnostics) return "--enable all changes the other diagnostics";
  for (const char* form : {"json", "sarif"}) {
    checker_result formatted = run_checker(books, text, rtl, {"--enable", "all", "--format", form});
    if (formatted.status != gnu.status || formatted.summary != gnu.summary)
      return std::string(form) + ": another status or summary";
    bool json = std::string_view(form) == "json";
    // A JSON line has one "tag"; a SARIF result one "ruleId", after the rules' "id"s.
    std::vector<std::string> got = tags_after(formatted.diagnostics, json ? "\"tag\":\"" : "\"ruleId\":\"");
    if (got != tags) return std::string(form) + ": other records than the GNU lines";
    if (json && static_cast<std::size_t>(std::count(formatted.diagnostics.begin(), formatted.diagnostics.end(), '\n')) !=
                    tags.size())
      return "json: not one line per record";
    if (!json && !formatted.diagnostics.ends_with("]}]}\n")) return "sarif: the log is not closed";
  }
  return {};
}

std::string versification_violation(const std::string& books, const std::string& text, bool rtl,
                                    const std::string& scheme, bool utf8) {
  // Every diagnostic shown: the cap on each tag would hide others in one run and not the other.
  std::vector<std::string> options = {"--all"};
  if (utf8) options.push_back("--utf8");
  checker_result plain = run_checker(books, text, rtl, options);
  options.insert(options.end(), {"--versification", scheme});
  checker_result compared = run_checker(books, text, rtl, options);
  std::string rest;
  std::vector<std::string> code_lines;
  std::uint64_t added = 0;
  for (std::size_t begin = 0; begin < compared.diagnostics.size();) {
    std::size_t end = compared.diagnostics.find('\n', begin);
    std::string line = compared.diagnostics.substr(begin, end - begin + 1);
    begin = end + 1;
    bool code = line.ends_with(" [book-code]\n");
    if (!code && !line.ends_with(" [versification]\n")) {
      rest += line;
      continue;
    }
    std::string head = line.substr(0, line.find(": warning: "));
    if (head.size() == line.size()) return "not a warning: " + line;
    if (code) {
      if (std::find(code_lines.begin(), code_lines.end(), head) != code_lines.end()) return "book-code twice: " + head;
      code_lines.push_back(head);
    }
    ++added;
  }
  if (rest != plain.diagnostics) return "the other diagnostics change:\n" + compared.diagnostics;
  if (compared.status != plain.status) return "the status changes";
  // "...; E errors, W warnings" and, for auto, the closest scheme after it.
  std::size_t counts_end = plain.summary.rfind("; ");
  if (compared.summary.compare(0, counts_end, plain.summary, 0, counts_end) != 0)
    return "the summary's counts change: " + compared.summary;
  std::size_t warnings_at = plain.summary.find(", ", counts_end) + 2;
  std::uint64_t warnings = std::stoull(plain.summary.substr(warnings_at)) + added;
  std::string_view after = std::string_view(compared.summary).substr(warnings_at);
  std::string expected = std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings");
  if (!after.starts_with(expected)) return "warnings: " + compared.summary + ", expected " + expected;
  after.remove_prefix(expected.size());
  bool named = after.starts_with("; closest versification: ") || after.starts_with("; no versification is closest");
  if ((scheme == "auto") != named || !after.ends_with("\n")) return "the summary's end: " + compared.summary;
  return {};
}

}  // namespace zelbrim::testing
