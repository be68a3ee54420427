/*
 * Serves kind 0 with one shared factory and other kinds with null.
 */
#include "components/callsig/ParserImpl.h"

namespace CALLSIG {

CSipStackParserFactory* CSipStackParserFactoryObj::GetParserFactory(int kind)
{
    static CXmlCSipStackFactory factory;
    return kind == 0 ? &factory : nullptr;
}

}  // namespace CALLSIG
