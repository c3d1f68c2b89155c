// The binding tests' probe: a small shared library that the test program
// and every fake host library link, so that what the fake libraries see
// (their hooks, the services called) outlives their unloading and reaches
// the test as a list of events: "<library>:<event>".
#pragma once

#include <string>
#include <vector>

#include "orm/abi.h"

void ProbeRecord(const std::string& event);
// The events recorded since the last call, oldest first.
std::vector<std::string> ProbeTake();
