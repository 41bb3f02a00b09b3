#pragma once
// Names of launchers, their icons and Pictavo's folders: readable, stable for the same
// source, and distinct for different sources.
//
// A name is KIND-SLUG-HASH: SLUG is the readable part (NameSlug of the shortcut's or
// program's name), HASH eight hex digits of a hash of what the launcher stands for (a
// prefix's path and the shortcut's path in it). The same shortcut of the same prefix
// always gets the same name; two shortcuts whose names share a slug ("游戏" and "遊戲"
// never do, "My Game" and "my game!" do) still differ by their hash.

#include <string>

namespace pictavo {

// The readable part of a name: letters and digits of every script kept (in lower case),
// every run of anything else one '-', none at either end; at most 48 bytes, cut at a
// character. "" when the text has no letter or digit.
std::string NameSlug(const std::string& text);

// Eight hex digits of ContentHash(key).
std::string ShortHash(const std::string& key);

// KIND-SLUG-HASH, or KIND-HASH when the readable text gives no slug.
std::string StableName(const std::string& kind, const std::string& readable,
                       const std::string& key);

// Whether a name is one StableName could give: not empty, valid UTF-8, made of letters and
// digits (NameSlug's), '-', '_' and '.', not starting with '.'. Such a name is one file
// name (no '/', no space, no control character).
bool IsLauncherName(const std::string& name);

} // namespace pictavo
