// The readable description that qx-packwriter turns into packs and definition files.
// One statement per line, "#" starts a comment; each statement opens a record inside the
// one above it. Numbers are decimal or 0x-hexadecimal.
//
//   pack NAME kind=64 priority=1 [version=2 marker=0 piecemarker=0 badsize=1 tablebase=1]
//     block ref=REF
//       clip code=0 [3d=1 table=ID anchor=x,y,x,y,x,y box=l,t,r,b extra=A,B,v1,v2,..]
//         frame code=N [noheader=1 left= top= width= height= value= u32= bytes=a,b,c,d
//                       shorts=a,b,c,d pieces=N list=N]
//           piece image=IMAGE [x= y= layer= width= height= datalen= imagelen=]
//   cfg PATH [priority= kind=4 version=2 count=]
//     effect id=N [values=a,b]
//       layer n=N data=HEX
//   sdc PATH [priority= kind=5 version=1]
//     list id=N
//       group key=N [b2= b3=]
//         entry sound=N [b0= flag=]
//   mmc PATH [kind=6 version=2]
//     redirects kind=K            then   row v= s= t=
//     parts kind=K                then   row r0= r1= r2=   and   item value= key=
//   pte PATH [priority= kind=19 version=1]
//     template id=N kind=241|242 [groups=l1,l2,.. tail=N body=HEX]
//       image id=N type=N spec=IMAGE
//       section kind=1..3 [extra=HEX]
//         mesh id=N [flag=1] body=HEX
//   ptb PATH [priority= kind=21 version=1]
//     record id=N data=HEX
//
// REF:   icon:GROUP:NUMBER[:CHAR]  k16:ID  k32:ID  k128:ID  k8:GROUP:NUMBER  k4:ID  k2:G0:G1:G2:G3
//        hex:HEXBYTES (up to 16 bytes, the rest zero)
// IMAGE: png|jpg|bmp|tga:WxH:AARRGGBB[:AARRGGBB]   (two colours make a checkerboard)
//        jpegmask:WxH:AARRGGBB:ALPHA (type 10)   raw:WxH:AARRGGBB (type 5, a PNG file in memory)
//        art:PATH (a PNG drawn from a text-art file, see MakeArtImage)
//        file:TYPE:PATH   bytes:TYPE:HEX
#pragma once

#include <string>

#include "tools/packwriter/PackSpec.h"

namespace qx::packwriter {

// Parses `text`; false with a message naming the line on an error.
bool ParseDescription(const std::string& text, Description& out, std::string* error = nullptr,
                      const std::string& baseDir = ".");

// Parses one IMAGE form.
bool ParseImage(const std::string& spec, ImageSpec& out, const std::string& baseDir = ".");

}  // namespace qx::packwriter
