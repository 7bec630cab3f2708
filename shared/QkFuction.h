#pragma once
// Small stateless helpers that client and server share: the encoded list that carries
// several texts in one variant, stream <-> byte array conversions, the recursive file
// search, host name and address, the scrambler of server files and ReadStreamValue.
// Settings files (`ReadIni`, `WriteIni`) live in IniFile.h.

#include "IniFile.h"
#include "Keys.h"
#include "MemoryStream.h"
#include "Variant.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fleet {

// ---- Encoded lists -------------------------------------------------------------------

/// Every byte b becomes the letters 'A' + b / 16 and 'A' + b % 16 ("abc" -> "GBGCGD").
std::string EncodeLetters(std::string_view text);

/// Reverse of `EncodeLetters`: pairs (c1, c2) give (c1 * 16 + c2 - 1105) mod 256 for any
/// characters; a trailing odd letter is ignored.
std::string DecodeLetters(std::string_view letters);

/// Joins the lines, each followed by CR LF, and encodes the bytes. The empty list gives "".
std::string EncodeList(const std::vector<std::string>& list);

/// Replaces the list by the lines of the decoded text, split at CR LF, lone CR and lone LF.
/// A break at the very end closes the last line rather than opening an empty one, so
/// `EncodeList` / `DecodeList` round-trip every list whose lines hold no line breaks.
void DecodeList(std::vector<std::string>& list, std::string_view text);

// ---- Streams and variants ------------------------------------------------------------

/// The whole stream (from position 0) as a variant byte array.
Variant StreamToByteArray(const MemoryStream& stream);

/// A new stream holding the bytes of a variant byte array, positioned at its end; none
/// when the variant is not a byte array.
std::optional<MemoryStream> ByteArrayToStream(const Variant& value);

// ---- Files ---------------------------------------------------------------------------

/// Splits a mask list at ";" without removing blanks.
std::vector<std::string> SplitMasks(std::string_view masks);

/// Wildcard match ('*' any run, '?' one UTF-8 character) ignoring ASCII case. "*.*"
/// matches every name, with or without a dot, as it does on Windows.
bool MatchesMask(std::string_view name, std::string_view mask);

/// True when the name matches at least one of the masks.
bool MatchesAnyMask(std::string_view name, const std::vector<std::string>& masks);

/// Appends to list every entry of folder (and, when recursive, of its sub-folders) whose
/// full path matches one of the ";"-separated masks. A "/" is added to folder when it
/// lacks one. Without the recursive flag sub-folders are candidates like files; with it
/// they are searched instead, except sub-folders reached through a symbolic link, which
/// are neither searched nor listed (no loops, no escape from the tree). Entries of each
/// folder are visited in byte order of their names. A missing folder adds nothing.
void FindFiles(std::string folder, std::string_view masks, std::vector<std::string>& list,
               bool recursive);

// ---- Host ----------------------------------------------------------------------------

/// The last IPv4 address of the local host name's lookup, dotted; "" on failure.
std::string GetLocalAddress();

/// The host name without its domain, at most 15 characters (the room of the Windows
/// computer name); "" when the system call fails.
std::string GetComputerNameText();

/// First IPv4 address of name formatted "%d.%d.%d.%d"; false (address untouched) when the
/// name does not resolve.
bool ResolveHostAddress(const std::string& name, std::string& address);

// ---- Scrambled files -----------------------------------------------------------------

/// Trailer appended unscrambled after the scrambled bytes (0xF8 "FQK"). 0xF8 never occurs
/// in UTF-8, so a plain settings file cannot be mistaken for a scrambled one.
inline constexpr std::array<std::uint8_t, 4> ScrambleMarker = {0xF8, 0x46, 0x51, 0x4B};

/// XORs every byte with the key, cycling through the key; a key of length 0 acts as one
/// blank. Its own inverse. Leaves the position at 0.
void XorScramble(MemoryStream& stream, std::string_view key);

/// True when the last 4 bytes are `ScrambleMarker`. Rewinds to position 0.
bool HasScrambleMarker(MemoryStream& stream);

/// `XorScramble` with the key, then appends `ScrambleMarker`. Rewinds; answers true.
bool ScrambleWithMarker(MemoryStream& stream, std::string_view key = DefaultConfigurationKey());

/// Cuts the last 4 bytes (the marker, which is not checked) and unscrambles the rest;
/// answers true. A stream shorter than 4 bytes is left as it is and the answer is false.
/// Rewinds to position 0 either way.
bool UnscrambleFile(MemoryStream& stream, std::string_view key = DefaultConfigurationKey());

/// Reads the stream from position 0 as lines (CR LF, CR or LF). For the first line that
/// holds the name followed by "=" (ASCII case ignored), the text after the line's first
/// "="; "" when no line matches. The stream's position is not changed.
std::string ReadStreamValue(const MemoryStream& stream, std::string_view name);

} // namespace fleet
