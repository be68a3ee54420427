// A small emotion table for the suites of the message editors and the picker: a private folder
// laid out like an installation (bin/ beside Resources/Emotion/ with Emotion.xml and two
// pictures, exp_smile.png and exp_cry.png), made the working folder, with the process-wide table
// loaded from it.
#pragma once

#include <QtCore/QString>

namespace uitest {

// Sets the fixture up once per process; returns the folder that holds bin/ and Resources/.
QString UseEmotionFixture();
// Absolute path of a fixture emotion picture ("smile" or "cry").
QString EmotionPicture(const QString& name);

}  // namespace uitest
