#include "driver/run.h"

#include <new>

#include "books/book_table.h"
#include "convert/markup_writer.h"
#include "convert/options.h"
#include "convert/conversion.h"
#include "convert/decoding_reports.h"
#include "driver/option_letters.h"
#include "platform/fatal.h"
#include "platform/text_input.h"
#include "platform/text_output.h"
#include "text/utf8_text.h"

namespace zelbrim {

namespace {

// Options are told by their first character only; anything else is ignored.
run_options read_options(std::span<const char* const> options) {
  run_options result;
  for (const char* option : options)
    for (const option_letter& known : option_letters)
      if (option[0] == known.letter) result.*known.flag = true;
  return result;
}

void run_sequence(std::span<const char* const> args, run_environment& environment,
                  text_output& output, error_output& errors) {
  if (args.size() < 4) fatal(message::usage);
  std::unique_ptr<byte_source> books_file = environment.open_books_file(args[1]);
  run_options options = read_options(args.subspan(4));
  if (!books_file) fatal(message::cannot_open_books);

  // The table is large; it lives for the whole run.
  auto books = std::make_unique_for_overwrite<book_table>();
  markup_writer writer(output, *books, options);
  writer.start_document(args[2], args[3]);
  auto before_input = [&output] { output.sync_before_input(); };
  decoding_reports reports(errors);
  {
    text_input books_input(*books_file, before_input);
    auto observer = [&reports]() -> stream_observer& { return reports.books_file(); };
    auto load = [&books, &reports](auto& text) {
      load_book_table(text, *books);
      reports.count_input(text);
    };
    read_with_encoding(books_input, options.utf8_mode, observer, load);
  }
  books_file.reset();

  text_input input(environment.standard_input(), before_input);
  convert_text(input, *books, writer, errors, options, reports);
  writer.end_document();
}

}  // namespace

int run_zelbrim(std::span<const char* const> args, run_environment& environment) {
  text_output output(environment.standard_output());
  error_output errors(environment.standard_error(), output);
  const char* failure;
  try {
    run_sequence(args, environment, output, errors);
    output.finish();
    return 0;
  } catch (const fatal_error& error) {
    failure = error.text;
  } catch (const std::bad_alloc&) {
    // A line longer than the memory there is: the run ends like any other failed one.
    failure = message::out_of_memory;
  }
  // The message follows the output written so far; if bringing that output out fails, the
  // write error is the message instead.
  try {
    errors.write({failure});
  } catch (const fatal_error& write_failure) {
    errors.write_unsynced(write_failure.text);
    return 1;
  }
  try {
    output.finish();
  } catch (const fatal_error& write_failure) {
    errors.write_unsynced(write_failure.text);
  }
  return 1;
}

}  // namespace zelbrim
