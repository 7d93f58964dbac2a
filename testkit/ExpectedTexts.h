#pragma once

// Every text the plugin must show, byte for byte, spelled out once for all
// tests. The wording is written here literally; only the version comes from
// the build, so that a new version needs no test edit and every text stays
// checked. The texts shown name the version's first two numbers, the
// version block the whole release.

#include "ProductTexts.h"

#include <string>

// Start-up.
const char DESCRIPTION[] = "History " HISTORY_VERSION " plugin by quellmor";
const char ENGLISH_HELP[] = "!history\t\t\t-\tshows the last 100 lines of mainchat";
const char ROMANIAN_HELP[] = "!history\t\t\t-\tafiseaza ultimele 100 mesaje din mainchat";

// The history reply.
const std::string BANNER =
    "<VivuvozIzuzOr> history plugin for Tivora version " HISTORY_VERSION " by quellmor\n";
const std::string EMPTY_TEXT = "There are currently no recorded chatter in the history list.|";

// The dialogs.
const char CONFIG_CAPTION[] = "history " HISTORY_VERSION " configuration";
const char ABOUT_CAPTION[] = "About";
const char ERROR_CAPTION[] = "Error 40";
const char INVALID_VALUE_TEXT[] = "Invalid value entered!";
const char VERSION_LABEL[] = "Version " HISTORY_VERSION;
const char CREDIT[] = "Written by quellmor for Tivora hub operators.";
const char WEB_ADDRESS[] = "https://quellmor.example/history";
const char ABOUT_TEXT_START[] = "history plugin for Tivora, version " HISTORY_VERSION "\r\n";

// The version block.
const char RELEASE_TEXT[] = HISTORY_RELEASE;
const unsigned VERSION_MAJOR = HISTORY_VERSION_MAJOR;
const unsigned VERSION_MINOR = HISTORY_VERSION_MINOR;
const unsigned VERSION_PATCH = HISTORY_VERSION_PATCH;
const char COPYRIGHT[] = "Copyright (c) 2026 quellmor";
