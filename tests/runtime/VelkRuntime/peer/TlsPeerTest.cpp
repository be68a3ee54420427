// TLS sockets against `openssl s_server` on 127.0.0.1 with an ephemeral port. The fixture makes a
// test CA and a server certificate for "localhost" and 127.0.0.1 with the openssl command in a
// temporary folder, and runs the server in its reversing echo mode.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/VelkRuntime/KD/kdssl.h"
#include "tests/runtime/VelkRuntime/KdThreadRunner.h"

namespace {

// Runs a program found through PATH and waits for it. The result is true only for a normal exit
// with status 0: a program that cannot be started gives 127, and one ended by a signal fails
// WIFEXITED, so both come back as false.
bool RunCommand(const std::vector<std::string>& args)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        // The pointers lead into the strings of `args`, which the child has as its own copy after
        // fork(), so they hold until execvp replaces the process. The cast is needed because
        // execvp takes non-const pointers.
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execvp(argv[0], argv.data());
        // _exit, not exit: the child must not flush the stdio buffers or run the exit handlers it
        // inherited from the test process.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// An `openssl s_server` child process; the port is read from its "ACCEPT 127.0.0.1:<port>" line.
class TlsServer
{
public:
    // Starts the server on a port that the system picks (port 0) and reads its output until the
    // port line is complete; `extra` goes behind the fixed arguments. Gives false when the output
    // ends, or after 10 seconds without a port. m_pid and m_out are set before the reading begins,
    // so Stop() also cleans up after such a failure.
    bool Start(const std::string& dir, const std::vector<std::string>& extra)
    {
        int out[2];
        if (pipe(out) != 0)
            return false;
        m_pid = fork();
        if (m_pid == 0) {
            std::vector<std::string> args = {"openssl", "s_server",          "-accept", "127.0.0.1:0",
                                             "-cert",   dir + "/server.pem", "-key",    dir + "/server.key",
                                             "-rev"};
            args.insert(args.end(), extra.begin(), extra.end());
            std::vector<char*> argv;
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            // Standard output goes into the pipe, which is the parent's source for the port
            // number.
            dup2(out[1], 1);
            close(out[0]);
            // Opened for reading and writing because the one descriptor serves as both input and
            // error output.
            const int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, 0);
            dup2(devnull, 2);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        // The parent has to give up its copy of the write end. While it stayed open, read() would
        // not report the end of output after the child died, and the loop would run out its 10
        // seconds.
        close(out[1]);
        m_out = out[0];
        std::string text;
        for (double start = velktest::NowMs(); velktest::NowMs() - start < 10000;) {
            // Waiting in slices of 100 ms lets the loop look at its deadline even when the server
            // prints nothing.
            pollfd p{m_out, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char buf[256];
            const ssize_t n = read(m_out, buf, sizeof buf);
            if (n <= 0)
                return false;
            text.append(buf, static_cast<size_t>(n));
            const size_t at = text.find("ACCEPT 127.0.0.1:");
            // The line break must have arrived too, since a read can end inside the number: of
            // port 43211 the text might so far hold "43", which would be taken as the port.
            if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
                m_port = static_cast<KDuint16>(std::atoi(text.c_str() + at + 17));
                return m_port != 0;
            }
        }
        return false;
    }
    // Ends and reaps the child, then closes the pipe. Both members go back to -1, so a second
    // call, or a call without a Start(), does nothing.
    void Stop()
    {
        // The test for a positive id matters because a failed fork() leaves -1 here, and kill(-1,
        // ...) would signal every process the user may signal.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        if (m_out >= 0)
            close(m_out);
        m_out = -1;
    }
    KDuint16 Port() const { return m_port; }

private:
    pid_t m_pid = -1;
    // Read end of the server's output. It stays open until Stop(), because a server that writes to
    // a pipe without a reader is ended by SIGPIPE.
    int m_out = -1;
    KDuint16 m_port = 0;
};

class VelkTlsPeer : public ::testing::Test
{
protected:
    // Runs once for the whole suite, so the keys and the server are shared by its tests. The
    // outcome is kept in s_ready, and SetUp() turns it into a failure for each test.
    static void SetUpTestSuite()
    {
        s_folder.reset(new mireltest::TempFolder);
        s_dir = s_folder->PathString();
        const std::string d = s_dir;
        const std::string ec = "ec:" + d + "/params.pem";
        std::string ext = d + "/ext.cnf";
        FILE* f = fopen(ext.c_str(), "w");
        fputs("subjectAltName=DNS:localhost,IP:127.0.0.1\n", f);
        fclose(f);
        // Each step needs files of the ones before it: curve, then CA, then the server's request,
        // then the certificate signed by the CA. The && chain stops at the first failure, so the
        // server is not started without its certificate.
        s_ready = RunCommand({"openssl", "ecparam", "-name", "prime256v1", "-out", d + "/params.pem"}) &&
                  RunCommand({"openssl", "req", "-x509", "-newkey", ec, "-nodes", "-keyout", d + "/ca.key",
                              "-out", d + "/ca.pem", "-days", "1", "-subj", "/CN=Velk Test CA"}) &&
                  RunCommand({"openssl", "req", "-newkey", ec, "-nodes", "-keyout", d + "/server.key", "-out",
                              d + "/server.csr", "-subj", "/CN=localhost"}) &&
                  RunCommand({"openssl", "x509", "-req", "-in", d + "/server.csr", "-CA", d + "/ca.pem",
                              "-CAkey", d + "/ca.key", "-CAcreateserial", "-out", d + "/server.pem", "-days",
                              "1", "-extfile", ext}) &&
                  s_server.Start(d, {});
    }
    static void TearDownTestSuite()
    {
        // The server goes first, as its certificate and key lie in the folder.
        s_server.Stop();
        s_folder.reset();
    }
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so no test tries to connect
        // to a server that has no port.
        ASSERT_TRUE(s_ready) << "certificates or s_server could not be made";
        ASSERT_EQ(0, kdSSLInitialize());
    }

    // Connects to `port`, attaches a channel of a fresh context and runs the client handshake.
    // `configure` may change the context and the channel before the handshake. Returns the
    // handshake result; on success `reply` gets the server's answer to "hello\n".
    static int Handshake(KDuint16 port, const std::function<void(KDSSLContext*)>& configureContext,
                         const char* hostname, std::string* reply)
    {
        // -2 is neither of the results the tests expect. A fatal assertion below leaves just the
        // lambda, and Handshake() then returns -2, which cannot pass for a success (0) or a
        // refusal (-1).
        int result = -2;
        velktest::RunOnKdThread([&] {
            static int tag;
            KDSSLContext* ctx = kdSSLContextCreate();
            ASSERT_NE(nullptr, ctx);
            // The context gets its CA or verify mode here, before kdSSLCreate makes the channel
            // from it.
            configureContext(ctx);
            KDSocket* socket = kdSocketCreate(KD_SOCK_TCP, &tag);
            KDSockaddr addr{};
            addr.family = KD_AF_INET;
            addr.data.sin.port = kdHtons(port);
            addr.data.sin.address = kdHtonl(0x7F000001);
            kdSocketConnect(socket, &addr);
            const KDEvent* event = nullptr;
            // The connect is finished by an event. Each wait lasts up to 10 ms (the timeout is in
            // nanoseconds), events of other types get their default handling and are dropped, and
            // the loop gives up after 5 seconds with `event` still null.
            for (double start = velktest::NowMs(); !event && velktest::NowMs() - start < 5000;) {
                event = kdWaitEvent(10000000);
                if (event && event->type != KD_EVENT_SOCKET_CONNECT_COMPLETE) {
                    kdDefaultEvent(event);
                    event = nullptr;
                }
            }
            ASSERT_NE(nullptr, event);
            // The error has to be read before the event is handed to kdDefaultEvent.
            ASSERT_EQ(0, event->data.socketconnect.error);
            kdDefaultEvent(event);
            ASSERT_EQ(0, kdSSLCreate(ctx, socket));
            // A null `hostname` leaves the name unset; the callers that pass null also turn
            // verification off.
            if (hostname) {
                ASSERT_EQ(0, kdSSLSetHostName(socket, hostname));
            }
            result = kdSSLConnect(socket);
            if (result == 0 && reply) {
                EXPECT_EQ(6, kdSSLSend(socket, "hello\n", 6));
                // The answer may come in pieces, or not be there yet. A receive result of 0 or
                // less adds nothing and the loop tries again, until a line break arrives or 5
                // seconds are over.
                for (double start = velktest::NowMs();
                     reply->find('\n') == std::string::npos && velktest::NowMs() - start < 5000;) {
                    kdDefaultEvent(kdWaitEvent(10000000));
                    char buf[64];
                    const int n = kdSSLRecv(socket, buf, sizeof buf);
                    if (n > 0)
                        reply->append(buf, static_cast<size_t>(n));
                }
            }
            // Undone in the reverse order of creation: channel, socket, context.
            kdSSLFree(socket);
            kdSocketClose(socket);
            kdSSLContextFree(ctx);
        });
        return result;
    }

    static std::unique_ptr<mireltest::TempFolder> s_folder;
    static std::string s_dir;
    static bool s_ready;
    static TlsServer s_server;
};
std::unique_ptr<mireltest::TempFolder> VelkTlsPeer::s_folder;
std::string VelkTlsPeer::s_dir;
bool VelkTlsPeer::s_ready = false;
TlsServer VelkTlsPeer::s_server;

// The server reverses the text of a line and keeps the line break at its end, so "hello\n" comes
// back as "olleh\n".
TEST_F(VelkTlsPeer, VerifiedHandshakeCarriesData)
{
    const std::string ca = s_dir + "/ca.pem";
    std::string reply;
    EXPECT_EQ(0, Handshake(
                     s_server.Port(),
                     [&](KDSSLContext* ctx) { ASSERT_EQ(0, kdSSLContextCACert(ctx, ca.c_str(), nullptr)); },
                     "localhost", &reply));
    EXPECT_EQ("olleh\n", reply);
}

// The CA is the right one, as in the test above, so the name is the one thing left that can cause
// the refusal.
TEST_F(VelkTlsPeer, WrongHostNameIsRefused)
{
    const std::string ca = s_dir + "/ca.pem";
    EXPECT_EQ(-1,
              Handshake(
                  s_server.Port(), [&](KDSSLContext* ctx) { kdSSLContextCACert(ctx, ca.c_str(), nullptr); },
                  "wrong.example", nullptr));
}

// A fresh context must verify without being told to: with no CA loaded, the test certificate has
// no trusted issuer and the handshake gives -1. The same server is accepted once verification is
// switched off.
TEST_F(VelkTlsPeer, UntrustedCertificateIsRefusedUnlessVerificationIsOff)
{
    EXPECT_EQ(-1, Handshake(
                      s_server.Port(), [](KDSSLContext*) {}, "localhost", nullptr));
    EXPECT_EQ(0,
              Handshake(
                  s_server.Port(), [](KDSSLContext* ctx) { kdSSLContextSetVerify(ctx, KD_SSL_VERIFY_NONE); },
                  nullptr, nullptr));
}

TEST_F(VelkTlsPeer, AddressAsHostNameMatchesTheAddressEntry)
{
    const std::string ca = s_dir + "/ca.pem";
    EXPECT_EQ(0,
              Handshake(
                  s_server.Port(), [&](KDSSLContext* ctx) { kdSSLContextCACert(ctx, ca.c_str(), nullptr); },
                  "127.0.0.1", nullptr));
}

// Verification is off, so the certificate cannot be the reason for the -1, which leaves the
// protocol version. The server is a second one beside the shared server of the suite.
TEST_F(VelkTlsPeer, ServerLimitedToTls11IsRefused)
{
    TlsServer old;
    // Newer OpenSSL releases refuse TLS 1.1 above security level 0, so the server needs the
    // lowered level to offer it at all.
    ASSERT_TRUE(old.Start(s_dir, {"-tls1_1", "-cipher", "ALL:@SECLEVEL=0"}));
    EXPECT_EQ(-1, Handshake(
                      old.Port(), [](KDSSLContext* ctx) { kdSSLContextSetVerify(ctx, KD_SSL_VERIFY_NONE); },
                      nullptr, nullptr));
    old.Stop();
}

TEST_F(VelkTlsPeer, ServerHandshakeSatisfiesAVerifyingClient)
{
    // The runtime serves: an `openssl s_client` that checks the certificate against the test CA
    // and the name "localhost" connects, and its line arrives through the channel.
    const std::string d = s_dir;
    velktest::RunOnKdThread([&] {
        static int tags[2];
        KDSSLContext* ctx = kdSSLContextCreate();
        ASSERT_NE(nullptr, ctx);
        ASSERT_EQ(0, kdSSLContextSetVerify(ctx, KD_SSL_VERIFY_NONE));  // no client certificate
        // Takes the paths of both files; this is where the context gets the certificate and key it
        // serves with.
        ASSERT_EQ(0,
                  kdSSLContextCheckPrivateKey(ctx, (d + "/server.pem").c_str(), (d + "/server.key").c_str()));
        KDSocket* listener = kdSocketCreate(KD_SOCK_TCP, &tags[0]);
        KDSockaddr addr{};
        addr.family = KD_AF_INET;
        addr.data.sin.address = kdHtonl(0x7F000001);
        // The port is still zero from the initialisation, so the system picks one. kdSocketGetName
        // then writes it into the same `addr`, from which the client's target is built.
        ASSERT_EQ(0, kdSocketBind(listener, &addr, KD_FALSE));
        ASSERT_EQ(0, kdSocketListen(listener, 1));
        ASSERT_EQ(0, kdSocketGetName(listener, &addr));
        const std::string target = "127.0.0.1:" + std::to_string(kdNtohs(addr.data.sin.port));
        const std::string ca = d + "/ca.pem";

        int in[2];
        ASSERT_EQ(0, pipe(in));
        const pid_t client = fork();
        if (client == 0) {
            // The client reads its input from the pipe and sends on what the test writes there.
            dup2(in[0], 0);
            close(in[1]);
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            // Without -verify_return_error, s_client would report a bad certificate and carry on,
            // and the test would pass regardless.
            execlp("openssl", "openssl", "s_client", "-connect", target.c_str(), "-CAfile", ca.c_str(),
                   "-verify_return_error", "-verify_hostname", "localhost", "-quiet",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        // Five bytes fit into the pipe's buffer, so this returns at once; they wait there until
        // the client has connected and reads its input.
        EXPECT_EQ(5, write(in[1], "ping\n", 5));

        KDSocket* connection = nullptr;
        for (double start = velktest::NowMs(); !connection && velktest::NowMs() - start < 5000;) {
            const KDEvent* event = kdWaitEvent(10000000);
            // The connection exists once the listener reports it by this event. `connection` stays
            // null if none comes within 5 seconds, and the assertion below ends the lambda.
            if (event && event->type == KD_EVENT_SOCKET_INCOMING)
                connection = kdSocketAccept(listener, nullptr, &tags[1]);
            kdDefaultEvent(event);
        }
        ASSERT_NE(nullptr, connection);
        // The steps match the client side in Handshake(), with kdSSLAccept in place of
        // kdSSLConnect.
        ASSERT_EQ(0, kdSSLCreate(ctx, connection));
        EXPECT_EQ(0, kdSSLAccept(connection));
        std::string got;
        for (double start = velktest::NowMs();
             got.find('\n') == std::string::npos && velktest::NowMs() - start < 5000;) {
            kdDefaultEvent(kdWaitEvent(10000000));
            char buf[64];
            const int n = kdSSLRecv(connection, buf, sizeof buf);
            if (n > 0)
                got.append(buf, static_cast<size_t>(n));
        }
        EXPECT_EQ("ping\n", got);
        kdSSLFree(connection);
        kdSocketClose(connection);
        kdSocketClose(listener);
        close(in[1]);
        // With -quiet, s_client does not quit at the end of its input, so closing the pipe is not
        // enough: it is ended by a signal and then reaped.
        kill(client, SIGTERM);
        waitpid(client, nullptr, 0);
        kdSSLContextFree(ctx);
    });
}

}  // namespace
