// The download steps of the update run and the readers of the update descriptors
// (gameinfo.xml, the version descriptor, newinfo.xml) and of the room list.
#include <exception>

#include "launcher/Cls_OperXML.h"
#include "launcher/LauncherMessages.h"
#include "launcher/Mod_Function.h"
#include "launcher/Mod_Http.h"
#include "launcher/Mod_Main.h"
#include "launcher/UpdateSettings.h"
#include "launcher/frmUpdate.h"
#include "platform/system/FileOps.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"

#include <cmath>
#include <cstdio>

namespace frmUpdate {

// Ten spaces stand for no version read yet. Only gameinfo.xml replaces them; the version
// descriptor leaves the value alone.
std::u16string PatchVersion = std::u16string(10, u' ');
std::u16string PatchName;
double PatchLength = 0;
std::u16string PatchMd5;
int32_t UrlNum = 0;
// Holds one empty entry while no package is named; node u1 of a descriptor goes to index 0.
std::vector<std::u16string> UrlList(1);
std::u16string RoomXmlMd5;
int32_t RedirectCount = 0;

namespace {

using Mod_Function::LogDebug;
using platform::text::CStr;

// Forgets the previous attempt and arms the watchdog, so a step whose connections all fail still
// ends in a retry.
void ResetChannels() {
    ActiveChannel = 0;
    ChannelsStarted = 0;
    FailCount = 0;
    SelfCheckTick = 1;
}

void Connect(int element, const std::u16string& host, int32_t port) {
    // The element may still hold a connection of an earlier attempt.
    wsk[element].Close();
    wskHost[element] = platform::text::ToUtf8(host);
    wsk[element].Connect(wskHost[element], static_cast<uint32_t>(port));
    // Reached only when Connect did not throw, so ReTryDownload moves the start on by the
    // connections really begun.
    ++ChannelsStarted;
    LogDebug(u"wsk(" + CStr(int32_t(element)) + u") 连接 " + host + u":" + CStr(port));
}

// Steps of states 1, 2, 7 and 8: five channels to the next hosts of the server table.
void DescriptorStep(const char16_t* name, const char16_t* startLine) {
    ResetChannels();
    LogDebug(startLine);
    const int group = GroupOfState(ProcType);
    const int32_t r = group >= 0 ? HostStart[group] : 0;
    const int32_t port = UpdateSettings::DescriptorPort();
    for (int i = 1; i <= kChannels; ++i) {
        try {
            // Channel i uses the odd element 2i - 1, that is 1, 3, 5, 7 and 9. A start of 8 asks
            // hosts 8, 9, 0, 1 and 2. An exception costs only its own channel.
            Connect(2 * i - 1, Mod_Function::ServerList[(r + i - 1) % 10], port);
        } catch (const std::exception& e) {
            Mod_Function::LogError(name, u" wsk(" + CStr(int32_t(i)) + u")", 0, platform::text::FromUtf8(e.what()));
        }
    }
}

// The start position counts from 1, so 1 means the first byte; 0 would point before the buffer.
// The bytes are read as GBK text.
std::u16string Decode(const uint8_t* bytes, size_t start, size_t count) {
    return platform::text::FromGbk(std::string_view(reinterpret_cast<const char*>(bytes) + start - 1, count));
}

// A package file name names a file of the patch folder, nothing else.
bool PlainFileName(std::u16string_view name) {
    // The name is appended to the patch folder's path, where the file is later written and may be
    // deleted; a separator or a dot name would lead elsewhere.
    return name.find(u'/') == std::u16string_view::npos && name.find(u'\\') == std::u16string_view::npos &&
           name != u"." && name != u"..";
}

// Halves go to the even neighbour, so 2.5 gives 2. Negative, unreadable and non-numeric values
// give 0, and the cap of 1000000 keeps the cast in range and bounds the size of UrlList.
int32_t RoundedCount(const std::u16string& text) {
    try {
        const double n = std::nearbyint(platform::text::Val(text));
        return (n > 0 && n < 1e6) ? static_cast<int32_t>(n) : (n >= 1e6 ? 1000000 : 0);
    } catch (...) {
        return 0;
    }
}

double Number(const std::u16string& text) {
    try {
        return platform::text::Val(text);
    } catch (...) {
        return 0;
    }
}

// Reads a package descriptor (gameinfo.xml or the version descriptor). False when it has no
// root element or names an unusable package file; `named` tells whether it names a package.
bool ReadPackageDescriptor(Cls_OperXML& xml, bool readVersion, const std::u16string& what, bool& named) {
    // The version descriptor is read without this, so PatchVersion keeps its earlier value.
    if (readVersion) PatchVersion = xml.GetRootNodeValue(u"v");
    PatchName = xml.GetRootNodeValue(u"na");
    const std::u16string leng = xml.GetRootNodeValue(u"leng");
    PatchLength = Number(leng);
    PatchMd5 = xml.GetRootNodeValue(u"c");
    const std::u16string n = xml.GetRootNodeValue(u"n");
    UrlNum = RoundedCount(n);
    LogDebug(what + u" 文件解析完毕, Name: " + PatchName + u", Md5: " + PatchMd5 + u", Length: " + leng +
             u", UrlNum: " + n);
    named = !PatchName.empty() && UrlNum > 0;
    // The caller treats this like unreadable XML: it marks the host and retries.
    if (named && !PlainFileName(PatchName)) return false;
    if (named) {
        UrlList.assign(static_cast<size_t>(UrlNum), u"");
        for (int32_t i = 1; i <= UrlNum; ++i) {
            UrlList[static_cast<size_t>(i - 1)] = xml.GetRootNodeValue(u"u" + CStr(i));
            LogDebug(u"url" + CStr(i) + u": " + UrlList[static_cast<size_t>(i - 1)]);
        }
        // A newly named package starts with its first URL and a full allowance of retries and
        // redirects; failures met while fetching the descriptor do not count against it.
        HostStart[2] = 0;
        RetryCount = 0;
        RedirectCount = 0;
        ClearErrorHosts();
    } else {
        UrlNum = 0;
        UrlList.assign(1, u"");
    }
    return true;
}

// Posts the offer and sets no next state; the run stays in its descriptor state until something
// else sets one.
void Offer(int32_t packedVersion) {
    platform::window::PostMessage(Mod_Main::OwnerHwnd, LauncherMessages::LM_UPDATE_OFFER, Mod_Main::GameID,
                                  packedVersion);
}

}  // namespace

void BeginDownloadGameInfoXML() { DescriptorStep(u"BeginDownloadGameInfoXML", u"##开始下载 Gameinfo.xml 文件......"); }
void BeingDownloadVersionXML() { DescriptorStep(u"BeingDownloadVersionXML", u"##开始下载 ver_*.xml 文件......"); }
void BeginDownloadNewInfoXML() { DescriptorStep(u"BeginDownloadNewInfoXML", u"##开始下载 newinfo.xml 文件......"); }

void BeginDownloadServerXML() {
    if (Mod_Function::FileExists(RoomListPath(), u"room_info.xml")) {
        LogDebug(u"本地存在room_info.xml文件,  开始验证");
        // A list already on disk is checked before anything is downloaded. If it fails,
        // CheckServerXMLMd5 deletes it and the retry comes back here to download.
        ChangeProcType(9);
        return;
    }
    DescriptorStep(u"BeginDownloadServerXML", u"##开始下载 room_info.xml 文件......");
}

void BeginDownloadPatchexe() {
    try {
        if (Mod_Main::IsHallMode(Mod_Main::GameID) && !platform::window::IsWindowVisible(hWnd))
            platform::window::ShowWindow(hWnd, platform::window::SW_SHOWNORMAL);
        if (!Mod_Function::FolderExists(Mod_Function::AppPath() + "/", u"patch"))
            platform::sys::CreateFolder(Mod_Function::AppPath() + "/patch");
        // The file must not be open while its size is taken or while it is deleted below.
        ClosePatchFile();
        platform::window::PostMessage(Mod_Main::OwnerHwnd, LauncherMessages::LM_PACKAGE_SIZE, Mod_Main::GameID,
                                      static_cast<int32_t>(PatchLength));
        PatchOffset = 0;
        const std::string path = PatchFilePath();
        if (Mod_Function::FileExists(path, PatchName)) {
            // The size on disk decides what follows. For a length of 1000, a file of 1000 goes to
            // the MD5 check, one of 400 is continued at offset 400, and one of 1200 is deleted and
            // started from 0.
            PatchOffset = Mod_Function::init_file(path);
            LogDebug(u"本地存在更新(安装)包");
            if (PatchOffset == PatchLength) {
                LogDebug(u"更新包大小符合");
                ChangeProcType(5);
                return;
            }
            if (PatchOffset < PatchLength) {
                LogDebug(u"更新包不完整,  启用断点续传方式下载");
            } else {
                LogDebug(u"更新包大小不正确,  删除,  重新下载");
                platform::sys::DeleteFile(path);
                PatchOffset = 0;
            }
        }
    } catch (const std::exception& e) {
        // A failure in the preparation is only logged; the download is still tried with the offset
        // reached so far.
        Mod_Function::LogError(u"BeginDownloadPatchexe", u"", 0, platform::text::FromUtf8(e.what()));
    }
    LogDebug(u"##开始下载 patch*.exe 文件......");
    ResetChannels();
    // Stops at UrlNum, so no list entry is used twice in one step and the modulo below never
    // divides by zero.
    for (int i = 1; i <= kChannels && i <= UrlNum; ++i) {
        try {
            // With 3 URLs and a start of 2, the channels take entries 2, 0 and 1.
            const int32_t k = (HostStart[2] + i - 1) % UrlNum;
            const std::u16string& url = UrlList[static_cast<size_t>(k)];
            std::u16string host;
            int32_t port = 0;
            // An unusable URL leaves its channel idle and is not counted in ChannelsStarted.
            if (!Mod_Http::SplitUrl(url, host, port)) continue;
            RequestPath[static_cast<size_t>(i - 1)] = Mod_Http::UrlPath(url);
            Connect(2 * i - 1, host, port);
        } catch (const std::exception& e) {
            Mod_Function::LogError(u"BeginDownloadPatchexe", u" wsk(" + CStr(int32_t(i)) + u")", 0,
                                   platform::text::FromUtf8(e.what()));
        }
    }
}

void ParseGameInfoXML(const uint8_t* bytes, size_t start, size_t count) {
    const std::u16string text = Decode(bytes, start, count);
    LogDebug(u"gameinfo.xml 文件下载完毕, 文件内容: " + text);
    Cls_OperXML xml;
    bool named = false;
    if (xml.LoadXMLString(text).IsNull() || !ReadPackageDescriptor(xml, true, u"gameinfo.xml", named)) {
        LogDebug(u"gameinfo.xml 文件解析失败, 尝试重新下载");
        // Must come before the change to state 11, which has no host group; afterwards the mark
        // would be dropped.
        RecordErrorHost(ActiveChannel);
        ChangeProcType(11);
        return;
    }
    if (named) Offer(Mod_Function::get_long(PatchVersion));
}

void ParseVersionXML(const uint8_t* bytes, size_t start, size_t count) {
    const std::u16string text = Decode(bytes, start, count);
    LogDebug(u"ver*.xml 文件下载完毕, 文件内容: " + text);
    Cls_OperXML xml;
    bool named = false;
    if (xml.LoadXMLString(text).IsNull() || !ReadPackageDescriptor(xml, false, u"ver*.xml", named)) {
        LogDebug(u"ver*.xml 文件解析失败, 尝试重新下载");
        RecordErrorHost(ActiveChannel);
        ChangeProcType(11);
        return;
    }
    if (named) {
        // This descriptor carries no version of its own here, so the offer names the installed
        // one.
        Offer(Mod_Function::get_long(LocalVersion));
        return;
    }
    LogDebug(u"无更新包, 不需要升级");
    // Only hall mode goes on to the room list; otherwise the run is ready at once. The counters
    // are cleared so that the room-list steps start with all their retries.
    if (Mod_Main::IsHallMode(Mod_Main::GameID)) {
        RetryCount = 0;
        ClearErrorHosts();
        ChangeProcType(7);
    } else {
        ChangeProcType(10);
    }
}

void ParseNewInfoXML(const uint8_t* bytes, size_t start, size_t count) {
    const std::u16string text = Decode(bytes, start, count);
    LogDebug(u"newinfo.xml 文件下载完毕, 文件内容: " + text);
    Cls_OperXML xml;
    if (xml.LoadXMLString(text).IsNull()) {
        LogDebug(u"文件解析失败, 尝试重新下载");
        RecordErrorHost(ActiveChannel);
        ChangeProcType(11);
        return;
    }
    // State 9 compares the room list with this value, whether the list was just downloaded or
    // already on disk.
    RoomXmlMd5 = xml.GetRootNodeValue(u"c");
    LogDebug(u"文件解析完毕, c_md5: " + RoomXmlMd5);
    // The room list is first asked from the same hosts that the newinfo.xml step had reached.
    HostStart[4] = HostStart[3];
    RetryCount = 0;
    ClearErrorHosts();
    ChangeProcType(8);
}

void SaveServerXML(const uint8_t* bytes, size_t start, size_t count) {
    try {
        if (!Mod_Function::FolderExists(Mod_Function::AppPath() + "/", u"ini"))
            platform::sys::CreateFolder(Mod_Function::AppPath() + "/ini");
        // Written beside the list and renamed over it when complete.
        const std::string path = RoomListPath();
        const std::string temporary = path + ".tmp";
        if (std::FILE* f = std::fopen(temporary.c_str(), "wb")) {
            const bool written = std::fwrite(bytes + start - 1, 1, count, f) == count;
            // Buffered bytes may fail to reach the disk only at the close, so its result counts as
            // well as that of the write.
            const bool closed = std::fclose(f) == 0;
            if (written && closed) platform::sys::MoveFileReplace(temporary, path);
            else platform::sys::DeleteFile(temporary);
        }
        LogDebug(u"room_info.xml 文件下载完毕");
        // Follows even when the list could not be written: the MD5 check then judges whatever list
        // is on disk, and a mismatch leads to the retry.
        ChangeProcType(9);
    } catch (const std::exception& e) {
        Mod_Function::LogError(u"SaveServerXML", u"", 0, platform::text::FromUtf8(e.what()));
        ChangeProcType(11);
    }
}

}  // namespace frmUpdate
