// The hall protocol's registrations on the network object, and cutting raw hall messages into
// fields with a layout chosen by the dispatch.
#pragma once

#include "netclient/NW_clsNetWork.h"

#include <string>
#include <vector>

namespace Mod_MsgFunc {

// Marks the hall replies that arrive raw and registers the send layouts of (10,16), (10,18)
// and (10,21). Run once at hall start-up, after the network object is bound.
void initMSG(NW_clsNetWork& net);

// Decodes a raw body (as ReceiveMessageEx hands it) by `layout` through the scratch pair
// (30,199); `fields` gets one text per (type;size) pair, those decoded before a failure kept.
void Get_MsgStr(NW_clsNetWork& net, const std::string& layout, const std::string& body,
                std::vector<std::u16string>& fields);

}  // namespace Mod_MsgFunc
