#include "tests/e2e/Desktop.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMimeData>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QThread>
#include <QtGui/QAccessible>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// A text as a screen reader says it: the isolate and direction marks that keep a peer's name
// apart from the text around it are not spoken.
QString Spoken(QString text)
{
    for (const QChar mark : {QChar(0x2066), QChar(0x2067), QChar(0x2068), QChar(0x2069), QChar(0x200E)})
        text.remove(mark);
    return text;
}

}  // namespace

namespace e2e {

int Slowdown()
{
    return mireltest::kSlowdown;
}

namespace {

// Runs a program to its end while this thread's event loop keeps running (the clipboard this
// process serves must answer while a paste asks for it); its standard output. `ok`, when given,
// tells whether it ran and ended with status 0.
QString RunToEnd(const QString& program, const QStringList& args, bool* ok = nullptr, int ms = 30000)
{
    if (ok)
        *ok = false;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, args);
    if (!process.waitForStarted(5000))
        return QString();
    mireltest::WaitFor([&] { return process.state() == QProcess::NotRunning; }, ms * Slowdown());
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(2000);
        return QString();
    }
    if (ok)
        *ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Ends a started process: TERM, then KILL when it does not go.
void End(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    if (!process.waitForFinished(10000 * Slowdown())) {
        process.kill();
        process.waitForFinished(5000);
    }
}

}  // namespace

// ---- the screen ---------------------------------------------------------------------------------

Screen::Screen()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        m_error = "no X server: the suite runs under tests/run-under-xvfb-wm";
        return;
    }
    // This process's own accessibility bridge is made now, before the bus is published, so that it
    // stays off: the suite reads the programs' windows, and a window of its own (the full-screen
    // one) must not put this process on the bus with a D-Bus thread of its own.
    QAccessible::isActive();
    // A bus of the desktop's accessibility interface for this X server alone, published on the
    // root window as desktops publish theirs; programs that start on the display find it there.
    const QString address = "unix:path=" + m_folder.FilePath("a11y-bus");
    m_bus.setProcessChannelMode(QProcess::ForwardedChannels);
    m_bus.start("dbus-daemon", {"--config-file=/usr/share/defaults/at-spi2/accessibility.conf", "--nofork",
                                "--address=" + address});
    if (!m_bus.waitForStarted(5000) ||
        !mireltest::WaitFor([&] { return QFile::exists(m_folder.FilePath("a11y-bus")); },
                            10000 * Slowdown())) {
        m_error = "the accessibility bus did not start (is at-spi2-core installed?)";
        return;
    }
    bool published = false;
    RunToEnd("xprop", {"-root", "-f", "AT_SPI_BUS", "8s", "-set", "AT_SPI_BUS", address}, &published);
    if (!published) {
        m_error = "xprop could not publish the accessibility bus";
        return;
    }
    m_reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_reader.start("/usr/bin/python3", {mireltest::SourcePath("tests/e2e/window-reader.py")});
    if (!m_reader.waitForStarted(5000)) {
        m_error = "the window reader did not start (python3-pyatspi?)";
        return;
    }
    m_ready = true;
}

Screen::~Screen()
{
    if (m_reader.state() == QProcess::Running) {
        m_reader.write("quit\n");
        if (!m_reader.waitForFinished(5000))
            m_reader.kill();
    }
    End(m_bus);
}

Nodes Screen::Tree(qint64 pid)
{
    Nodes nodes;
    if (!m_ready || pid <= 0)
        return nodes;
    m_reader.write(QByteArray("tree ") + QByteArray::number(pid) + "\n");
    QByteArray line;
    QElapsedTimer timer;
    timer.start();
    while (!line.endsWith('\n') && timer.elapsed() < 30000 * Slowdown()) {
        if (m_reader.canReadLine() || m_reader.waitForReadyRead(100))
            line += m_reader.readLine();
        if (m_reader.state() != QProcess::Running)
            break;
    }
    const QJsonArray array = QJsonDocument::fromJson(line).array();
    QHash<QString, int>& numbers = m_windowNumbers[pid];
    int window = -1, place = -1;
    for (const QJsonValue& value : array) {
        const QJsonObject o = value.toObject();
        Node node;
        node.role = o.value("role").toString();
        node.name = Spoken(o.value("name").toString());
        node.text = Spoken(o.value("text").toString());
        node.description = Spoken(o.value("description").toString());
        node.window = o.value("window").toString();
        node.rect =
            QRect(o.value("x").toInt(), o.value("y").toInt(), o.value("w").toInt(), o.value("h").toInt());
        for (const QJsonValue& state : o.value("states").toArray())
            node.states << state.toString();
        node.depth = o.value("depth").toInt();
        node.windowId = o.value("windowId").toString();
        if (node.depth == 1) {
            // A window's number stays what it was when it was first met: a window that closes
            // (a popup that times out) moves none of the others.
            // A window without an identity is known by its place in this read, as before.
            const QString key = node.windowId.isEmpty() ? "#" + QString::number(++place) : node.windowId;
            auto known = numbers.constFind(key);
            window = known != numbers.constEnd() ? *known : *numbers.insert(key, numbers.size());
        }
        node.windowIndex = window;
        nodes.push_back(node);
    }
    return nodes;
}

QImage Screen::Grab(const QRect& rect) const
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QImage();
    return screen->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
}

void Screen::Shot(const QString& name) const
{
    const QString folder = qEnvironmentVariable("MIREL_E2E_SHOTS");
    QScreen* screen = QGuiApplication::primaryScreen();
    if (folder.isEmpty() || !screen)
        return;
    QDir().mkpath(folder);
    screen->grabWindow(0).save(folder + "/" + name + ".png");
}

QString Screen::ClipboardText() const
{
    return RunToEnd("xclip", {"-o", "-selection", "clipboard", "-t", "UTF8_STRING"});
}

QString Screen::ClipboardHtml() const
{
    return RunToEnd("xclip", {"-o", "-selection", "clipboard", "-t", "text/html"});
}

void Screen::SetClipboardText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    QCoreApplication::processEvents();
}

// ---- the hands ----------------------------------------------------------------------------------

namespace input {

bool Xdo(const QStringList& args)
{
    bool ok = false;
    RunToEnd("xdotool", args, &ok);
    return ok;
}

namespace {

// xdotool's arguments that put the pointer at `at`. The move waits until the pointer has moved
// (--sync), which xdotool tells by the pointer leaving where it was: a pointer already at `at`
// never leaves, and the wait would run out its 15 s. It is not moved then.
QStringList MoveTo(const QPoint& at)
{
    int x = -1, y = -1;
    for (const QString& line : RunToEnd("xdotool", {"getmouselocation", "--shell"}).split('\n')) {
        if (line.startsWith("X="))
            x = line.mid(2).toInt();
        else if (line.startsWith("Y="))
            y = line.mid(2).toInt();
    }
    if (x == at.x() && y == at.y())
        return {};
    return {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())};
}

}  // namespace

void Click(const QPoint& at, int button)
{
    Xdo(MoveTo(at) << "click" << QString::number(button));
}

void DoubleClick(const QPoint& at)
{
    Xdo(MoveTo(at) << "click"
                   << "--repeat"
                   << "2"
                   << "--delay"
                   << "80"
                   << "1");
}

void Type(const QString& text)
{
    Xdo({"type", "--delay", "15", text});
}

void Key(const QString& keys)
{
    Xdo({"key", "--delay", "30", keys});
}

}  // namespace input

// ---- the operator -------------------------------------------------------------------------------

Operator::Operator(const QByteArray& accounts, const QString& program)
    : m_program(program.isEmpty() ? mireltest::BinaryPath("bin/mirel-operator") : program)
{
    // Its standard error is read as it comes (a full pipe would stop the operator) and passed on.
    QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] {
        const QByteArray bytes = m_process.readAllStandardError();
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
        m_errors += QString::fromUtf8(bytes);
    });
    if (!accounts.isEmpty()) {
        QFile file(m_folder.Path() + "/accounts.json");
        if (!file.open(QIODevice::WriteOnly) || file.write(accounts) != accounts.size())
            return;
    }
    m_ready = Launch();
}

bool Operator::Launch()
{
    m_output.clear();
    m_errors.clear();
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(m_program, {"--data", m_folder.Path(), "--show-accounts"});
    if (!m_process.waitForStarted(5000))
        return false;
    const bool ready = mireltest::WaitFor(
        [&] {
            m_output += QString::fromUtf8(m_process.readAllStandardOutput());
            return m_output.contains("\nready\n") || m_process.state() != QProcess::Running;
        },
        60000 * Slowdown());
    return ready && m_process.state() == QProcess::Running;
}

bool Operator::Restart(bool kill)
{
    EndAndCheck(kill);
    m_ready = Launch();
    return m_ready;
}

Operator::~Operator()
{
    EndAndCheck(false);
}

void Operator::EndAndCheck(bool kill)
{
    if (m_process.state() == QProcess::NotRunning && m_errors.isEmpty())
        return;
    bool stopped = false;  // asked to stop and ended by itself within the bound
    if (kill && m_process.state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
        m_process.waitForFinished(10000);
    } else if (m_process.state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
        stopped = m_process.waitForFinished(10000 * Slowdown());
        if (!stopped) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
        if (!stopped)
            ADD_FAILURE() << "mirel-operator did not end within 10 s of SIGTERM";
        else if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0)
            ADD_FAILURE() << "mirel-operator ended "
                          << (m_process.exitStatus() != QProcess::NormalExit
                                  ? "by a signal"
                                  : "with status " + std::to_string(m_process.exitCode()));
    }
    // What it wrote last, read before the report is looked for.
    const QByteArray rest = m_process.readAllStandardError();
    std::fwrite(rest.constData(), 1, static_cast<size_t>(rest.size()), stderr);
    m_errors += QString::fromUtf8(rest);
    const QString report = SanitizerReport(m_errors);
    if (!report.isEmpty())
        ADD_FAILURE() << "mirel-operator's standard error holds a sanitizer report:\n"
                      << report.left(4000).toStdString();
    m_errors.clear();
}

QString Operator::SanitizerReport(const QString& errors)
{
    // The first lines of the reports of AddressSanitizer, LeakSanitizer, ThreadSanitizer and
    // UndefinedBehaviorSanitizer ("file:line:column: runtime error: ...").
    static const QRegularExpression opening(
        "^(==\\d+==ERROR: \\w+Sanitizer|WARNING: ThreadSanitizer|SUMMARY: \\w+Sanitizer|.*: runtime error: )",
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = opening.match(errors);
    return match.hasMatch() ? errors.mid(match.capturedStart()) : QString();
}

QString Operator::Value(const QString& key) const
{
    for (const QString& line : m_output.split('\n')) {
        if (line.startsWith(key + ' '))
            return line.mid(key.size() + 1).trimmed();
    }
    return QString();
}

QString Operator::ConfigIni() const
{
    // The operator's XMPP domain names the users' and the groups' addresses, and its SIP server the
    // calls' addresses in the same domain.
    return QString(
               "[AASUrl]\nAASUrl=https://%1\n[Tls]\nCaFile=%2\n"
               "[Domain]\nXmppDomain=mirel.test\nGroupXmppDomain=@group.mirel.test\nZorvclientXmppDomain=@"
               "mirel.test/pc\nSipDomain=mirel.test\n"
               "[PortalURL]\nPortalURL=https://%3/\n[LogConfig]\nLogLevel=9\n"
               "[MirelMiniHomepage]\nMirelMiniHomepage=http://%4/pweb/pweb4/index.do?uid=someone\n"
               // alice's unread mail brings a new-mail popup at each login, a window that comes and
               // goes among those the cases count and number; the popup's own case turns it on.
               "[MailTipSwitch]\nMailTipSwitch=0\n")
        .arg(Value("auth"), Value("ca"), Value("portal"), Value("startpics"));
}

// ---- a person -----------------------------------------------------------------------------------

QString Describe(const Nodes& nodes)
{
    QString text;
    for (const Node& n : nodes) {
        if (n.name.isEmpty() && n.text.isEmpty() && n.description.isEmpty() && n.role != "push button" &&
            n.role != "text")
            continue;
        text += QString(n.depth * 2, ' ') + QString("%1 '%2' (%3) '%4' %5,%6 %7x%8 [%9] window %10\n")
                                                .arg(n.role, n.name, n.description, n.text.left(80))
                                                .arg(n.rect.x())
                                                .arg(n.rect.y())
                                                .arg(n.rect.width())
                                                .arg(n.rect.height())
                                                .arg(n.states.join(','))
                                                .arg(n.windowIndex);
    }
    return text;
}

std::function<bool(const Node&)> Role(const QString& role, const QString& name)
{
    return [role, name](const Node& n) { return n.role == role && (name.isNull() || n.name == name); };
}

std::function<bool(const Node&)> NameHas(const QString& part)
{
    return [part](const Node& n) { return n.name.contains(part); };
}

Person::Person(const QString& account, const QString& password, Screen& screen, const Operator& op)
    : m_account(account), m_password(password), m_screen(screen), m_operator(op)
{
    // The program folder as an installation has it: the program and its libraries (hard links to
    // the build's files, which cost nothing), conf/config.ini, and Resources/ beside bin/.
    m_home = m_folder.FilePath("home");
    m_bin = m_folder.FilePath("program/bin");
    QDir().mkpath(m_home);
    QDir().mkpath(m_bin + "/conf");
    QDir().mkpath(m_folder.FilePath("run"));
    QFile::setPermissions(m_folder.FilePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QDir built(mireltest::BinaryPath("bin"));
    QStringList files = built.entryList({"lib*.so*"}, QDir::Files);
    files << "Mirel"
          << "mirel-crash-notice";
    for (const QString& file : files) {
        if (file.startsWith("libfake_") || file.startsWith("libprobe_"))
            continue;
        const QByteArray from = QFile::encodeName(built.filePath(file));
        const QByteArray to = QFile::encodeName(m_bin + "/" + file);
        if (::link(from.constData(), to.constData()) != 0)
            QFile::copy(built.filePath(file), m_bin + "/" + file);
    }
    QFile::link(mireltest::BinaryPath("Resources"), m_folder.FilePath("program/Resources"));
    QFile config(m_bin + "/conf/config.ini");
    if (config.open(QIODevice::WriteOnly))
        config.write(m_operator.ConfigIni().toUtf8());
}

Person::~Person()
{
    if (Running()) {
        ::kill(static_cast<pid_t>(Pid()), SIGTERM);
        if (!m_process.waitForFinished(20000 * Slowdown()))
            Kill();
    }
}

QString Person::DataRoot() const
{
    return m_home + "/Documents/Mirel/";
}

QString Person::Logs() const
{
    QString text;
    // The program's trace and the VoIP service's own log (its registration and SIP stack).
    for (const char* name : {"Log/mirelTrace.log", "Log/mirelVoIP.log"}) {
        QFile file(DataRoot() + name);
        if (file.open(QIODevice::ReadOnly))
            text += QString("---- %1\n").arg(name) + QString::fromUtf8(file.readAll().right(6000));
    }
    return text;
}

QList<quint16> Person::UdpPorts() const
{
    // The program's sockets are links "socket:[INODE]" among its open files; the system's socket
    // tables give each inode its local address.
    QSet<QByteArray> inodes;
    const QByteArray fds = "/proc/" + QByteArray::number(Pid()) + "/fd/";
    for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[64] = {};
        const ssize_t length = ::readlink((fds + fd.toLatin1()).constData(), target, sizeof target - 1);
        const QByteArray link(target, length > 0 ? static_cast<int>(length) : 0);
        if (link.startsWith("socket:[") && link.endsWith("]"))
            inodes.insert(link.mid(8, link.size() - 9));
    }
    QList<quint16> ports;
    for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
        QFile file(table);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine();  // the heading
        for (QByteArray line = file.readLine(); !line.isEmpty(); line = file.readLine()) {
            // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode ...
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 10 || !inodes.contains(fields[9]))
                continue;
            bool ok = false;
            const quint16 port =
                static_cast<quint16>(fields[1].mid(fields[1].lastIndexOf(':') + 1).toUInt(&ok, 16));
            if (ok && !ports.contains(port))
                ports << port;
        }
    }
    return ports;
}

bool Person::WaitUdpPort(quint16 port, int ms) const
{
    QElapsedTimer waited;
    waited.start();
    while (!UdpPorts().contains(port)) {
        if (waited.elapsed() > ms * Slowdown() || !Running())
            return false;
        QThread::msleep(50);
    }
    return true;
}

bool Person::Start()
{
    m_error.clear();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", m_home);
    env.insert("XDG_RUNTIME_DIR", m_folder.FilePath("run"));
    env.insert("XDG_CONFIG_HOME", m_home + "/.config");
    env.insert("XDG_DATA_HOME", m_home + "/.local/share");
    env.insert("XDG_CACHE_HOME", m_home + "/.cache");
    env.remove("QT_QPA_PLATFORM");
    // The desktop's accessibility setting, as a screen reader's user has it.
    env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
#if defined(__SANITIZE_THREAD__)
    // With the accessibility bridge on, Qt's D-Bus thread and the GUI thread hand the whole window
    // tree to each other inside the uninstrumented Qt libraries, through locks ThreadSanitizer cannot
    // see. The program's own (instrumented) code stays checked; accesses made from inside the
    // uninstrumented libraries are not.
    env.insert("TSAN_OPTIONS", env.value("TSAN_OPTIONS") + ":ignore_noninstrumented_modules=1");
#endif
    m_process.setProcessEnvironment(env);
    m_process.setWorkingDirectory(m_bin);
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_process.start(m_bin + "/Mirel", QStringList());
    if (!m_process.waitForStarted(10000)) {
        m_error = "Mirel did not start";
        return false;
    }
    if (WaitNode(Role("push button", QString::fromUtf8("登录")), 60000).role.isEmpty()) {
        m_error = Running() ? "no login window showed" : "Mirel ended before its login window showed";
        return false;
    }
    if (m_column >= 0)
        Arrange(m_column);
    return true;
}

bool Person::LogIn(bool failureEnds)
{
    const Node account = WaitNode([](const Node& n) { return n.role == "text" && n.windowIndex == 0; });
    const Node password = WaitNode(Role("password text"));
    const Node button = WaitNode(Role("push button", QString::fromUtf8("登录")));
    if (account.role.isEmpty() || password.role.isEmpty() || button.role.isEmpty()) {
        m_error = "the login window has no account field, password field or login button";
        return false;
    }
    Raise(account);
    input::Click(account.Centre());
    input::Key("ctrl+a");
    input::Type(m_account);
    input::Click(password.Centre());
    input::Key("ctrl+a");
    input::Type(m_password);
    input::Click(button.Centre());
    // The main panel: the friend list's tree with its first section.
    const QString panel = QString::fromUtf8("我的好友");
    const QString box = QString::fromUtf8("提示");
    const Node shown = WaitNode(
        [&](const Node& n) {
            return (n.role == "table cell" && n.name == panel) ||
                   (failureEnds && n.window == box && n.role == "label" && !n.name.isEmpty());
        },
        60000);
    if (shown.role != "table cell") {
        m_error = shown.role.isEmpty()
                      ? "the main panel with the friend list did not show after the login\n" + Logs()
                      : "the login was refused: " + shown.name;
        return false;
    }
    // The first login in this home shows what is new in this version; the person closes it. The
    // program keeps at once that it showed it, so a later login here shows it no more: only the
    // first waits for it, a later one looks once.
    {
        const auto isNews = Role("dialog", QString::fromUtf8("Mirel新特性"));
        Node news;
        if (!m_loggedIn)
            news = WaitNode(isNews, 3000);
        else
            for (const Node& n : Tree())
                if (isNews(n))
                    news = n;
        if (!news.role.isEmpty() && !m_keepNews) {
            // Raised first: a window that opened beside the panel at the same time (a friend's
            // request waiting for this login) may lie over its close button and take the click.
            Raise(news);
            for (const Node& n : Tree()) {
                if (n.windowIndex == news.windowIndex && n.role == "push button" &&
                    n.description == QString::fromUtf8("关闭")) {
                    input::Click(n.Centre());
                    break;
                }
            }
        }
    }
    m_loggedIn = true;
    return true;
}

bool Person::Quit()
{
    // The panel's close button is the last button of its title bar; the program asks whether to
    // go to the tray or to quit.
    const Nodes tree = Tree();
    const Node* close = nullptr;
    // The top-most, right-most unnamed button of the main window.
    for (const Node& n : tree) {
        if (n.role != "push button" || n.windowIndex != 0 || n.name.size() > 0)
            continue;
        if (!close || n.rect.top() < close->rect.top() ||
            (n.rect.top() == close->rect.top() && n.rect.right() > close->rect.right()))
            close = &n;
    }
    if (!close) {
        m_error = "no close button on the main panel";
        return false;
    }
    Raise(*close);
    input::Click(close->Centre());
    QElapsedTimer timer;
    timer.start();
    while (Running() && timer.elapsed() < 30000 * Slowdown()) {
        // The close choice, known by its question, with its "退出程序", and a question of the
        // quit that may follow ("您还有会话窗口未关闭，确认要退出Mirel？"). Only those windows are
        // touched: another one open meanwhile (the settings dialog has a "退出程序" and a "确定"
        // of its own) is left as it is.
        const Nodes now = Tree();
        int prompt = -1;
        for (const Node& n : now) {
            if (n.role == "label" && n.windowIndex != 0 &&
                (n.name.startsWith(QString::fromUtf8("您点击了关闭按钮")) ||
                 n.name.contains(QString::fromUtf8("确认要退出"))))
                prompt = n.windowIndex;
        }
        const Node* choice = nullptr;
        for (const Node& n : now) {
            if (prompt >= 0 && n.windowIndex == prompt && n.role == "radio button" &&
                n.name == QString::fromUtf8("退出程序"))
                choice = &n;
        }
        if (choice && !choice->Has("checked")) {
            input::Click(choice->Centre());
        } else if (prompt >= 0) {
            for (const Node& n : now) {
                if (n.windowIndex == prompt && n.role == "push button" &&
                    n.name == QString::fromUtf8("确定")) {
                    Raise(n);
                    input::Click(n.Centre());
                    break;
                }
            }
        }
        m_process.waitForFinished(500);
    }
    if (Running()) {
        m_error = "Mirel did not end after its quit";
        return false;
    }
    return m_process.exitStatus() == QProcess::NormalExit;
}

void Person::Kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(10000);
}

bool Person::Terminate(int ms)
{
    if (m_process.state() == QProcess::NotRunning)
        return false;
    m_process.terminate();
    if (!m_process.waitForFinished(ms * Slowdown())) {
        m_error = "still running after SIGTERM";
        return false;
    }
    if (m_process.exitStatus() != QProcess::NormalExit) {
        m_error = "ended by a signal (a crash)";
        return false;
    }
    if (m_process.exitCode() != 0) {
        m_error = QString("ended with status %1").arg(m_process.exitCode());
        return false;
    }
    return true;
}

Node Person::WaitNode(const std::function<bool(const Node&)>& match, int ms) const
{
    Node found;
    mireltest::WaitFor(
        [&] {
            for (const Node& n : Tree()) {
                if (match(n)) {
                    found = n;
                    return true;
                }
            }
            if (!Running())
                return true;
            // A short pause before the next look: the program answers every object of a read
            // on its GUI thread, and back-to-back reads keep that thread (and the reader) from
            // the work being waited for on a loaded machine.
            QThread::msleep(30);
            return false;
        },
        ms * Slowdown());
    return found;
}

qint64 Person::ChildNamed(const QString& name) const
{
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks, the fields after it do not.
        const QByteArray line = stat.readAll();
        const int open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < open || QString::fromUtf8(line.mid(open + 1, close - open - 1)) != name)
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.value(0) != "Z" && fields.value(1).toLongLong() == Pid())
            return entry.toLongLong();
    }
    return 0;
}

int Person::ShownWindows() const
{
    if (!Running())
        return 0;
    return RunToEnd("xdotool", {"search", "--onlyvisible", "--pid", QString::number(Pid())})
        .split('\n', Qt::SkipEmptyParts)
        .size();
}

bool Person::Showing(const std::function<bool(const Node&)>& match) const
{
    for (const Node& n : Tree()) {
        if (match(n))
            return true;
    }
    return false;
}

QString Person::WaitRowPresence(const QString& name, const QString& expected, int ms) const
{
    QString shown;
    mireltest::WaitFor(
        [&] {
            const Node row = WaitNode(Role("table cell", name), 1000);
            if (row.role.isEmpty())
                return false;
            Raise(row);
            shown = RowPresence(m_screen.Grab(row.rect));
            return shown == expected;
        },
        ms * Slowdown());
    return shown;
}

QString Person::WindowOf(const Node& node) const
{
    const QString windows = RunToEnd("xdotool", {"search", "--onlyvisible", "--pid", QString::number(Pid())});
    QString first;
    for (const QString& id : windows.split('\n', Qt::SkipEmptyParts)) {
        const QString geometry = RunToEnd("xdotool", {"getwindowgeometry", "--shell", id});
        int x = 0, y = 0, w = 0, h = 0;
        for (const QString& line : geometry.split('\n')) {
            if (line.startsWith("X="))
                x = line.mid(2).toInt();
            else if (line.startsWith("Y="))
                y = line.mid(2).toInt();
            else if (line.startsWith("WIDTH="))
                w = line.mid(6).toInt();
            else if (line.startsWith("HEIGHT="))
                h = line.mid(7).toInt();
        }
        if (!QRect(x, y, w, h).contains(node.Centre()))
            continue;
        // Windows of one program may lie over each other (a dialog over the window it came from):
        // the one with the node's title is the one.
        if (node.window.isEmpty() || RunToEnd("xdotool", {"getwindowname", id}).trimmed() == node.window)
            return id;
        if (first.isEmpty())
            first = id;
    }
    return first;
}

void Person::Raise(const Node& node) const
{
    // Activated through the window manager, as a click on its frame does. The wait for it is our
    // own: xdotool's (--sync) waits out 15 s whenever the active window does not change, as for a
    // window that is active already or one the window manager keeps behind another.
    const QString id = WindowOf(node);
    if (id.isEmpty())
        return;
    const auto active = [&id] { return RunToEnd("xdotool", {"getactivewindow"}).trimmed() == id; };
    if (!active()) {
        input::Xdo({"windowactivate", id});
        QElapsedTimer waited;
        waited.start();
        while (!active() && waited.elapsed() < 5000)
            QThread::msleep(30);
    }
    input::Xdo({"windowraise", id});
}

void Person::Move(const QString& window, const QPoint& to) const
{
    if (!window.isEmpty())
        input::Xdo({"windowmove", "--sync", window, QString::number(to.x()), QString::number(to.y())});
}

void Person::Arrange(int column)
{
    m_column = column;
    const Nodes tree = Tree();
    for (const Node& n : tree) {
        if (n.depth == 1 && n.windowIndex == 0)
            Move(WindowOf(n), QPoint(column == 0 ? 10 : 980, 10));
    }
}

void Person::PlaceChat(const Node& node) const
{
    Move(WindowOf(node), QPoint(300, m_column == 1 ? 520 : 10));
}

bool Person::PlaceTitled(const QString& title) const
{
    const QString windows = RunToEnd("xdotool", {"search", "--onlyvisible", "--pid", QString::number(Pid())});
    for (const QString& id : windows.split('\n', Qt::SkipEmptyParts)) {
        if (RunToEnd("xdotool", {"getwindowname", id}).trimmed() == title) {
            Move(id, QPoint(300, m_column == 1 ? 520 : 10));
            return true;
        }
    }
    return false;
}

// ---- presence on a friend row -------------------------------------------------------------------

QString RowPresence(const QImage& row)
{
    // The head picture is the square at the row's left; its badge sits in the head's lower right
    // quarter. Offline (and invisible) heads are painted grey with a hollow badge.
    const int side = row.height();
    struct Colour
    {
        const char* name;
        int r, g, b;
    };
    static const Colour kBadges[] = {
        {"online", 0x27, 0xae, 0x60}, {"busy", 0xe5, 0x48, 0x4d}, {"away", 0xf2, 0xb6, 0x32}};
    int counts[3] = {0, 0, 0};
    for (int y = side / 2; y < side; ++y) {
        for (int x = side / 2; x < qMin(side + 10, row.width()); ++x) {
            const QColor c = row.pixelColor(x, y);
            for (int i = 0; i < 2; ++i) {
                if (qAbs(c.red() - kBadges[i].r) < 40 && qAbs(c.green() - kBadges[i].g) < 40 &&
                    qAbs(c.blue() - kBadges[i].b) < 40)
                    ++counts[i];
            }
        }
    }
    int best = 0;
    for (int i = 1; i < 2; ++i) {
        if (counts[i] > counts[best])
            best = i;
    }
    return counts[best] >= 8 ? QString(kBadges[best].name) : QString("offline");
}

}  // namespace e2e
