// The desktop the program-level suite runs on: a private X server (tests/run-under-xvfb-wm), its
// accessibility bus, the local operator, and people who start Mirel as a user does and use it with
// the mouse and the keyboard (xdotool). What the windows show is read as a screen reader reads it
// (AT-SPI, through tests/e2e/window-reader.py), from screen grabs and from the clipboard after a
// "select all, copy" in a message view; the program's own files complement it.
#pragma once

#include "tests/common/TestSupport.h"

#include <QtCore/QHash>
#include <QtCore/QProcess>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace e2e {

// How much slower than a plain build the programs run: instrumented builds take several times longer
// for everything, so every bound of the suite is multiplied by this.
int Slowdown();

// One object of a window as the accessibility interface shows it.
struct Node
{
    QString role;         // "push button", "label", "text", "table cell", "menu item", ...
    QString name;         // the object's accessible name (a button's or label's text, a row's name)
    QString description;  // a tool tip: what an unlabelled button does
    QString text;         // the text contents of an editable or read-only text
    QString window;       // the title of the top-level window the object is in
    QRect rect;           // on screen
    QStringList states;
    int depth = 0;
    // Which top-level window of the program: numbered in the order the reads first met them, so a
    // window keeps its number while it lives, whatever opens or closes before it (0 is the main
    // window, the program's first).
    int windowIndex = -1;
    QString windowId;  // the top-level window's object on the bus (stable while it lives)
    bool Has(const char* state) const { return states.contains(QLatin1String(state)); }
    QPoint Centre() const { return rect.center(); }
};
using Nodes = std::vector<Node>;

// The accessibility bus of the private X server and the reader process over it.
class Screen
{
public:
    Screen();
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    bool Ready() const { return m_ready; }
    QString Error() const { return m_error; }
    // Every showing object of the program with this process id (empty while it is not on the bus).
    Nodes Tree(qint64 pid);
    // Part of the screen as it is painted now.
    QImage Grab(const QRect& rect) const;
    // With MIREL_E2E_SHOTS=FOLDER, saves the whole screen as FOLDER/<name>.png (for a failure's
    // reader); does nothing otherwise.
    void Shot(const QString& name) const;
    // The clipboard's text and HTML forms (what a paste would give).
    QString ClipboardText() const;
    QString ClipboardHtml() const;
    // Puts a text on the clipboard as another program's copy would (this process keeps serving it).
    void SetClipboardText(const QString& text);

private:
    bool m_ready = false;
    QString m_error;
    mireltest::TempFolder m_folder;
    QProcess m_bus;
    QProcess m_reader;
    // Per program (process id): the number given to each top-level window met so far.
    QHash<qint64, QHash<QString, int>> m_windowNumbers;
};

// The person's hands: the pointer and the keyboard of the X server.
namespace input {
bool Xdo(const QStringList& args);
void Click(const QPoint& at, int button = 1);
void DoubleClick(const QPoint& at);
void Type(const QString& text);
void Key(const QString& keys);  // e.g. "Return", "ctrl+a"
}  // namespace input

// The local operator (build/bin/mirel-operator) with a data folder of its own. What it writes to
// its standard error goes to the test's log; a sanitizer's report among it, or an end by a signal
// or with a status other than 0 when asked to stop, fails the running case (the operator is ended
// and checked when the object goes or restarts it, inside the case that owns it).
class Operator
{
public:
    // With `accounts`, the operator starts from that accounts.json instead of its demo accounts;
    // `program` runs in place of build/bin/mirel-operator (a test's wrapper around it).
    explicit Operator(const QByteArray& accounts = QByteArray(), const QString& program = QString());
    ~Operator();
    bool Ready() const { return m_ready; }
    QString Output() const { return m_output; }
    // The keys of conf/config.ini that point a program at this operator.
    QString ConfigIni() const;
    QString DataFolder() const { return m_folder.Path(); }
    // The running operator's process id (0 when none), for a case that stops or freezes it.
    qint64 Pid() const { return m_process.processId(); }
    // What the operator printed for one of its servers ("xmpp" gives "127.0.0.1:PORT").
    QString Address(const QString& server) const { return Value(server); }
    // Ends the operator (asked to stop, or with SIGKILL when `kill`) and starts it again on the same
    // data folder, where it takes its ports again; true once it is ready.
    bool Restart(bool kill);

    // The sanitizer report in a program's standard error text: from the first line that opens
    // one, empty when there is none.
    static QString SanitizerReport(const QString& errors);

private:
    bool Launch();
    // Ends the process (SIGKILL when `kill`, else as End does) and fails the case on what it left.
    void EndAndCheck(bool kill);
    QString Value(const QString& key) const;
    mireltest::TempFolder m_folder;
    QString m_program;
    QProcess m_process;
    QString m_output;
    QString m_errors;  // this run's standard error
    bool m_ready = false;
};

// One user with a home folder and a program folder of their own, who starts Mirel from it.
class Person
{
public:
    Person(const QString& account, const QString& password, Screen& screen, const Operator& op);
    ~Person();
    Person(const Person&) = delete;
    Person& operator=(const Person&) = delete;

    const QString& Account() const { return m_account; }
    // Starts the program and waits until its login window shows; false with the reason in Error().
    bool Start();
    // Types the account and the password into the login window and presses the login button; true
    // once the main panel shows the friend list. With `failureEnds`, a message box ("提示") that
    // shows instead ends the wait too, as a refused login (false): a login that is meant to fail
    // need not wait out the whole time.
    bool LogIn(bool failureEnds = false);
    // Leaves the what's-new window of a first login open for the test to look at (LogIn closes it).
    void KeepNewsOpen(bool keep) { m_keepNews = keep; }
    // Start() and LogIn().
    bool StartAndLogIn() { return Start() && LogIn(); }
    // Quits from the main panel's menu as a person does; true once the program has ended.
    bool Quit();
    // Kills the program outright (SIGKILL), as a crash or a power cut would.
    void Kill();
    // Asks the program to end with SIGTERM, as a session's end does; true once it has ended by
    // itself with status 0 (not by a signal, nor a sanitizer's report) within `ms` (times
    // Slowdown()).
    bool Terminate(int ms);
    bool Running() const { return m_process.state() == QProcess::Running; }
    qint64 Pid() const { return m_process.processId(); }
    QString Error() const { return m_error; }

    // What the program's windows show now.
    Nodes Tree() const { return m_screen.Tree(Pid()); }
    // The first node that matches, waiting up to `ms` (times Slowdown()); a node with an empty role
    // when none came.
    Node WaitNode(const std::function<bool(const Node&)>& match, int ms = 10000) const;
    bool Showing(const std::function<bool(const Node&)>& match) const;
    // The presence the friend row named `name` shows (see RowPresence), once it is `expected` or
    // `ms` (times Slowdown()) have passed; then what it showed last (empty without the row).
    QString WaitRowPresence(const QString& name, const QString& expected, int ms) const;
    // The process id of a running program named `name` that this person's Mirel started (its
    // child), 0 when none runs.
    qint64 ChildNamed(const QString& name) const;
    // How many windows of the program show on the screen (a popped-up menu is one of them, though
    // the accessibility interface does not list it).
    int ShownWindows() const;
    // Puts the program's window that holds `node` on top of the others, as a click on it does.
    void Raise(const Node& node) const;
    // Where the person keeps the main panel and the chat window on the shared screen, so that no
    // window covers another: column 0 at the left (panel) and the top middle (chat), column 1 at the
    // right (panel) and the bottom middle (chat). Login windows and panels go to the panel's place.
    void Arrange(int column);
    // Moves the program's window that holds `node` to the person's chat place, as a drag of its
    // title does.
    void PlaceChat(const Node& node) const;
    // The same for the program's window titled `title`, found by its title: a window the program
    // has just put up may not know yet where the window manager placed it, and the places of its
    // nodes hold only once it has been moved. False when no such window shows.
    bool PlaceTitled(const QString& title) const;

    // The program's files.
    QString DataRoot() const;  // ~/Documents/Mirel/
    QString UserFolder() const { return DataRoot() + "Users/" + m_account + "/"; }
    QString Home() const { return m_home; }
    // The program folder (bin/ with conf/config.ini), before the program starts.
    QString ProgramFolder() const { return m_bin; }
    QString Logs() const;  // the trace logs, for failure messages
    // The local ports of the UDP sockets the program holds now, read from /proc as a socket
    // listing does: nothing is bound to find them, so the look never takes a port the program is
    // about to bind.
    QList<quint16> UdpPorts() const;
    // Waits up to `ms` (times Slowdown()) until the program holds a UDP socket on `port`.
    bool WaitUdpPort(quint16 port, int ms) const;

    Screen& ScreenOf() const { return m_screen; }

private:
    QString m_account;
    QString m_password;
    Screen& m_screen;
    const Operator& m_operator;
    mireltest::TempFolder m_folder;
    QString m_home;
    QString m_bin;
    QProcess m_process;
    // The X window of this program under a node (0 when none).
    QString WindowOf(const Node& node) const;
    void Move(const QString& window, const QPoint& to) const;

    QString m_error;
    int m_column = -1;
    bool m_loggedIn = false;  // a login of this person has reached the main panel
    bool m_keepNews = false;  // LogIn leaves the what's-new window open
};

// The tree as indented lines (role, name, text, position), for failure messages.
QString Describe(const Nodes& nodes);

// Node predicates.
std::function<bool(const Node&)> Role(const QString& role, const QString& name = QString());
std::function<bool(const Node&)> NameHas(const QString& part);

// The presence a row of the friend list shows for its contact, read from the badge painted on its
// head picture: "online", "busy" or "offline" (a grey head with a hollow badge, which is
// also how an invisible friend looks).
QString RowPresence(const QImage& row);

}  // namespace e2e

// Texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
