// chatlink_remote: a second chatlink for the tests and benchmarks, in a process of its own (one
// process holds one chatlink). It loads libchatlink.so through the project's host, subscribes to
// the notifications of its services and relays over its standard streams:
//
//   in:  "<service> <command id> <document in base64, or ->"    one command per line
//   out: "R <result> <answer in base64>"                          the answer of each command, in order
//        "N <service> <id> <steady clock ns> <document in base64>" each notification, as it comes
//
// Services are named reg, msg, ps and chatlink. With --brief, notifications carry "-" in place of
// the document (for the benchmark, whose receiving side only counts and times them). With
// --file-size-limit=BYTES no file the process writes may grow beyond that size (writes past it
// fail, as on a full disk).
#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

#include <QtCore/QByteArray>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>

namespace {

struct Service
{
    const char* name;
    const char* identifier;
};

const Service kServices[] = {
    {"chatlink", "{0FF88D42-62E0-3db8-F0A9-5D1DA76E6479}"},
    {"reg", "{2E6FF581-1E9D-a1dd-4B44-EF6D133E76C3}"},
    {"ps", "{B83C043D-7E80-0C90-19C1-535D6C8BE0FC}"},
    {"msg", "{869708E6-2222-f6b7-0CB1-18E284867B6A}"},
};

std::mutex g_out;
bool g_brief = false;

const char* NameOf(const char* identifier)
{
    for (const Service& s : kServices) {
        if (std::strcmp(s.identifier, identifier) == 0)
            return s.name;
    }
    return "?";
}

const char* IdentifierOf(const std::string& name)
{
    for (const Service& s : kServices) {
        if (name == s.name)
            return s.identifier;
    }
    return nullptr;
}

std::string Base64(const std::string& text)
{
    return text.empty() ? "-" : QByteArray::fromStdString(text).toBase64().toStdString();
}

int OnNotify(const char* identifier, int id, CXML* document)
{
    const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
    const std::string body = g_brief || !document ? "-" : Base64(document->GetDoc());
    std::lock_guard<std::mutex> guard(g_out);
    std::printf("N %s %d %lld %s\n", NameOf(identifier), id, ns, body.c_str());
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        g_brief = g_brief || std::strcmp(argv[i], "--brief") == 0;
        if (std::strncmp(argv[i], "--file-size-limit=", 18) == 0) {
            const rlim_t limit = static_cast<rlim_t>(std::strtoull(argv[i] + 18, nullptr, 10));
            std::signal(SIGXFSZ, SIG_IGN);
            const struct rlimit r = {limit, limit};
            setrlimit(RLIMIT_FSIZE, &r);
        }
    }
    if (XSInitializeFrame() != 0)
        return 2;
    char identifier[XS_IDENTIFIER_SIZE] = {0};
    if (XSCMLoad("chatlink.dll", 0, identifier) != 0)
        return 3;
    const int ids[] = {4096, 4097, 4098, 4099, 4100, 4101, 4102, 4103, 4104, 4106, 4107, 4111};
    for (const Service& s : kServices) {
        for (int id : ids)
            XSSubNotify(s.identifier, id, &OnNotify);
    }
    {
        std::lock_guard<std::mutex> guard(g_out);
        std::printf("READY\n");
        std::fflush(stdout);
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        char service[32] = {0};
        int command = 0;
        char document[1 << 16];
        document[0] = 0;
        if (line == "quit" || std::sscanf(line.c_str(), "%31s %d %65535s", service, &command, document) < 2)
            break;
        const char* target = IdentifierOf(service);
        const std::string text =
            std::strcmp(document, "-") == 0 ? std::string() : QByteArray::fromBase64(document).toStdString();
        CXML input(text.c_str());
        CXML output;
        const int rc =
            target ? XSExecuteCommand(target, command, text.empty() ? nullptr : &input, &output) : -1;
        std::lock_guard<std::mutex> guard(g_out);
        std::printf("R %d %s\n", rc, Base64(output.GetDoc()).c_str());
        std::fflush(stdout);
    }
    XSCMUnload(identifier, 0);
    XSUninitializeFrame();
    return 0;
}
