#pragma once

// Winsock's error numbers in words, for the ones the hub can meet; held as
// plain numbers so that the table is checked natively too.

#include <string>

// "address already in use (error 10048)"; "error N" alone for a number the
// table does not know.
std::string socketErrorText(int error);
