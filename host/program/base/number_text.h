// The text a number is written as wherever the program writes one for a
// reader or a program to take back: reports, the overlay, the page, the
// threshold handed to the command.
#pragma once

#include <string>

namespace tessarin_host {

// The shortest decimal text that reads back as the same double, e.g.
// "0.001", "1e-05", "0.30000000000000004", "-0", "5e-324"; "nan", "inf" and
// "-inf" for the numbers that have no digits.
std::string ShortestText(double value);

} // namespace tessarin_host
