#pragma once

#include <string>
#include <string_view>

// Host path components that Windows takes as they are written. A component is
// one name of a host relative path (UTF-8, as HostRelativePath makes it).
//
// What Windows would refuse or read as something else becomes "%XX", the two
// upper-case hex digits of each of its UTF-8 bytes, as bytes without a
// character of their own already do:
// - each of < > : " | ? * and the control characters 0x01-0x1F;
// - a last character that is a dot or a space, which Windows drops;
// - in a device name (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-COM9, LPT0-LPT9, also COM and
//   LPT with ¹ ² ³; any ASCII case), the last character of the device name,
//   so "con.txt" gives "co%6E.txt" and "COM¹" gives "COM%C2%B9". Windows takes
//   the part before the first dot, without the spaces that end it, for the
//   device, so "NUL.tar.gz" and "CON .txt" are devices as well.
// "." and ".." are references, not names, and stay as they are: the
// containment checks refuse them.
//
// So that two different components never give one result, a "%" that two hex
// digits follow is an escape in the result, never the character itself.
// Where the component's percent signs are literal (a code page whose host
// paths convert names and nothing else, Windows-1252 among them), such a "%"
// becomes "%25"; where they are escapes already (the code page wrote a
// literal one as "%25"), they are kept. Either way reading each "%XX" of the
// result back as its byte gives the bytes that reading the component so gives:
// the characters escaped here are ASCII, the same byte in every code page.
enum class TPercentSigns : bool { Literal, Escaped };

std::string WindowsComponent(std::string_view component, TPercentSigns percent);

// Every component of a host relative path made so, the "/" kept.
std::string WindowsPath(std::string_view hostRelativePath, TPercentSigns percent);
