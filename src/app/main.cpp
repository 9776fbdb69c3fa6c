/*
 * Ends with the parser's exit code when it returns one, and otherwise with Run's.
 */
#include <iostream>

#include "app/app.h"
#include "app/options.h"

int main(int argc, char** argv) {
  app::Options options;
  if (auto code = app::ParseCommandLine(argc, argv, options, std::cout, std::cerr)) return *code;
  return app::Run(options, std::cout, std::cerr);
}
