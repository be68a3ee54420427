// The parser factory of callsig's commands: kind 0 is the XML factory, whose slots create the
// configuration (1), start (2) and log-switch (3) parsers; the caller owns what it gets.
#pragma once

#include "components/callsig/XMLParserImpl.h"

namespace CALLSIG {

class CSipStackParserFactory
{
public:
    virtual ~CSipStackParserFactory() = default;
    virtual CXMLCSipStackConfig* CreateCSipStackConfig() = 0;
    virtual CXMLCSipStackInit* CreateCSipStackInit() = 0;
    virtual CXMLCSipStackLogSwitch* CreateCSipStackLogSwitch() = 0;
};

class CXmlCSipStackFactory : public CSipStackParserFactory
{
public:
    CXMLCSipStackConfig* CreateCSipStackConfig() override { return new CXMLCSipStackConfig; }
    CXMLCSipStackInit* CreateCSipStackInit() override { return new CXMLCSipStackInit; }
    CXMLCSipStackLogSwitch* CreateCSipStackLogSwitch() override { return new CXMLCSipStackLogSwitch; }
};

class CSipStackParserFactoryObj
{
public:
    // The process's factory of that kind; null for any kind but 0.
    static CSipStackParserFactory* GetParserFactory(int kind);
};

}  // namespace CALLSIG
