// The hall requests that pass the running game client's fish mini-game datagrams on to the hall
// server: (11,1) the start request and (11,2) the result request. Each is written to the debug
// log, sent on the hall connection and stamps the keep-alive's clock.
#pragma once

#include <cstdint>
#include <string>

class cls_sendMsg {
public:
    // (11,1) with one field, the flag (the lobby passes 1).
    void SendStartFish(uint8_t flag);
    // (11,2) with the fields of `fields` (a value, a count n, then n pairs of single bytes; the
    // fields separated by a zero character).
    void SendGetFishResult(const std::u16string& fields);
};

// The lobby's one instance.
cls_sendMsg& LobbySendMsg();
