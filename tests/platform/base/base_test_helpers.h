#pragma once
// Shared by the base-area tests: log capture and a locale that writes numbers
// with a decimal comma.

#include <locale>
#include <string>
#include <vector>

#include "platform/log.h"
#include "support/log_capture.h"

namespace morvane::test {

// Installs, while alive, a global C++ locale whose decimal point is ',' and
// whose thousands separator is '.', as many European locales have. Built from a
// facet so that it works on machines without named locales.
class CommaDecimalLocale {
public:
    CommaDecimalLocale() : previous_(std::locale::global(std::locale(std::locale::classic(), new Punct))) {}
    ~CommaDecimalLocale() { std::locale::global(previous_); }
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

private:
    struct Punct : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    std::locale previous_;
};

}  // namespace morvane::test
