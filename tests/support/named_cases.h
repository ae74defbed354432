#pragma once
// Table cases with a `name` print as that name in test listings and failures.
//
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to sit in the namespace of
// the case types: the unnamed namespace of each test file. Reopened here, it is that same
// namespace in every file that includes this header.

#include <ostream>

namespace {

template <class Case>
requires requires(const Case& c) {
    c.name;
}
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

} // namespace
