/*
 * Holds the one user record and resets it to fresh defaults.
 */
#include "hall/MyInfo.h"

MyInfoRecord myinfo;

void ClearUserRecord() {
    MyInfoRecord fresh;
    fresh.machineCode = myinfo.machineCode;
    fresh.remarkSeq = myinfo.remarkSeq;
    myinfo = std::move(fresh);
}
