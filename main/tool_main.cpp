/*
 * Tool entry point: once the standard descriptors open, RunTool gets the arguments, version and
 * streams; its result is the exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "platform/posix/standard_descriptors.h"
#include "tool/run_tool.h"

int main(int argc, char** argv) {
  if (!harkdeck::OpenStandardDescriptors()) return harkdeck::kToolInputFault;
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return harkdeck::RunTool(arguments, HARKDECK_VERSION, std::cout, std::cerr);
}
