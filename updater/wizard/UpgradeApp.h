// The updater's controller: the one-instance guard per program path, the logs, the skin, the
// command line, the version check with its tip, then the wizard or, for a check the user asked
// for, the latest-version message or the message that the check failed.
// Its settings sit in "upgrade.ini" beside the program: [Signature] PublicKey (the PEM file of
// the key that signs installers; no key is built in) and [Tls] CaFile (extra trust for https).
#pragma once

#include "updater/UpgradeCmdLine.h"
#include "updater/VersionCheck.h"

#include "platform/win/NamedMutex.h"

#include <string>

class CVlkUpgradeApp
{
public:
    CVlkUpgradeApp();

    // The whole run; returns the exit code of the process.
    int Run(int argc, char** argv);

    bool FirstInstance() const { return m_firstInstance; }
    const COUC& Check() const { return m_check; }
    const VlkUpgradeCmdLine& CmdLine() const { return m_cmdLine; }

private:
    void LoadSkin();
    void ParseCommandLine(int argc, char** argv);
    int RunWizard();

    win::NamedMutex m_mutex;
    bool m_firstInstance = false;
    COUC m_check;
    VlkUpgradeCmdLine m_cmdLine;
    std::string m_publicKey;
    std::string m_caFile;
};

CVlkUpgradeApp& GetUpgradeApp();

class QMessageBox;
// The updater's box of a check's result the user asked for (caption, picture, text and its OK
// button): the latest version, or (`failed`) a check that got no usable answer. Owned by the
// caller, not yet shown.
QMessageBox* MakeCheckResultBox(bool failed);
