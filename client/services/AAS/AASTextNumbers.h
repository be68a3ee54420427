// The two ways the authentication documents read numbers from element texts.
#pragma once

#include <QtCore/QString>

// Optional sign, then the leading decimal digits; 0 when there are none ("12ab" gives 12).
qint32 AASLeadingNumber(const QString& text);
// The whole text (surrounding white space allowed) as a decimal number; false when it is not
// entirely one or does not fit 32 bits.
bool AASWholeNumber(const QString& text, qint32* value);
