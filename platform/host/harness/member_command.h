// modlet_host's "member" command: makes a QuickTime cast member from a movie file or URL, as the
// host does, and works it through the asset interface, printing each result in a stable form.
//
//   modlet_host LIBRARY member MOVIE [--save FILE] [--load FILE] [--get PROP] [--set PROP=VALUE]
//                                    [--call METHOD [NUMBER...]] [--mask PICTURE]
//                                    [--thumbnail WxH --out PNG] [--mask PNG]
//
// The options run in the order given. --save and --load write and read the member's stored data;
// --set takes an integer, a float, a list "[a,b]", a symbol "#name" or else a text; --call passes
// the member itself first, then the numbers; --mask makes a picture file (PNG) a picture member of
// the host's cast, as a 1-bit DIB when it is black and white only, else an 8-bit one, and sets it
// as the member's mask; --thumbnail draws the member's thumbnail into a white
// W x H window picture and writes it as PNG. An http:// MOVIE is downloaded into a cache file.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace host {

class ModletHost;
class ModletLibrary;

// args: what follows "member". Returns the program's exit status.
int runMemberCommand(ModletHost& host, ModletLibrary& library, const std::vector<std::string>& args,
                     std::FILE* out, std::FILE* err);

}  // namespace host
