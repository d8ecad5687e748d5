#pragma once
// Parameters by the names a script gives them: "Current" or "Config/Current", in any
// case, and why a name is none (with the nearest that is), checked before anything is
// sent.
#include <string>
#include <utility>
#include <vector>

// The parameter's index ("Current" finds the settable one first); -1 for no parameter.
int ParameterByName(const std::string& name);
// Whether a parameter file (and set) may change it.
bool Settable(int index);
// Why `name` is no parameter here, with the nearest that is and the names that are, in
// the table's order.
std::string NoSuchParameter(const std::string& name, bool settableOnly);
// "Config/Current", as the report names a parameter.
std::string Label(int index);

// set's NAME=VALUE arguments, each a settable parameter and a value without control
// characters; false with the one-line reason.
bool ParseAssignments(const std::vector<std::string>& arguments, std::vector<std::pair<int, std::string>>* out,
                      std::string* error);
