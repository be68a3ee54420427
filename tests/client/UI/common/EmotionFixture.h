// A small emotion table for the suites of the message editors and the picker: a private folder
// laid out like an installation (bin/ beside Resources/Emotion/ with Emotion.xml and two
// pictures, exp_smile.png and exp_cry.png), a chartlet table (nine chartlets of set 1, one of set
// 2, one of no set, one without its name; a key given twice), a text-symbol table and the
// attachment placeholders of Skins_1/Background, made the
// working folder, with the process-wide emotion table loaded from it.
#pragma once

#include <QtCore/QString>

namespace uitest {

// Sets the fixture up once per process; returns the folder that holds bin/ and Resources/.
QString UseEmotionFixture();
// Absolute path of a fixture emotion picture ("smile" or "cry").
QString EmotionPicture(const QString& name);

}  // namespace uitest
