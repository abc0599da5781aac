/*
 * Keeps two event counters and finds a free local port by trying the candidates in ascending
 * order.
 */
#include "cardgame/Mod_Function.h"

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/cls_sendMsg.h"
#include "client/Mod_Form.h"
#include "platform/system/Clock.h"
#include "platform/text/StringOps.h"

namespace Mod_Function {

int32_t ExitQueryCount = 0, EscEventCount = 0;

uint16_t BindLocalPort() {
    auto& socket = Mod_Game::WinsockGold();
    socket.Close();
    // The upper bound is exclusive: 9000 + 10 makes 9009 the last port tried.
    for (uint16_t port = kFirstLocalPort; port < kFirstLocalPort + kLocalPortCount; ++port)
        if (socket.Bind(port) == platform::net::sckNoError) return port;
    return 0;
}

}  // namespace Mod_Function
