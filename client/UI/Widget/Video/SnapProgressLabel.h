// The overlay the video message widget lays over its video area: the video's frame picture (the
// label's own pixmap) with up to three parts on top, an animation in the middle, a centred text (a
// percentage while a video is uploaded or downloaded, or a failure text) and an info line lower
// down. While the text is a percentage the label keeps it moving by itself: a download reads the
// download progress registry every 200 ms; an upload climbs in slowing simulated steps until the
// message manager reports real progress (setRealProgress), then follows the bytes sent from the
// simulated value to 100.
//
// The label runs one progress chain at a time, on one single-shot timer: every setText with a
// percentage restarts it, so repeated percentages do not add chains; any other text stops it. The
// chain also ends by itself at its first tick after the text stops being a percentage (or, for an
// upload, at 100).
//
// GUI thread only.
#pragma once

#include "client/UI/Widget/ClickLabel.h"

#include <QtCore/QString>
#include <QtCore/QTimer>

class QLabel;
class QMovie;

namespace KOVXU {

class SnapProgressLabel : public ClickLabel
{
    Q_OBJECT
public:
    explicit SnapProgressLabel(QWidget* parent = nullptr);
    ~SnapProgressLabel() override;

    void setRealProgress(bool real) { m_bRealProgress = real; }
    bool realProgress() const { return m_bRealProgress; }
    QString msgId() const { return m_strMsgId; }
    // The children as shown (null while a part was never set or was cleared).
    QLabel* movieLabel() const { return m_pMovieLabel; }
    QLabel* textLabel() const { return m_pTextLabel; }
    QLabel* infoLabel() const { return m_pInfoLabel; }
    // The text shown in the middle, empty when none.
    QString shownText() const;
    QString shownInfo() const;
    // Whether a progress tick is due, and in how many milliseconds.
    bool progressPending() const { return m_progressTimer.isActive(); }
    int progressInterval() const { return m_progressTimer.interval(); }

public slots:
    // Shows the animation file (a GIF) centred, 50x50; an empty name shows none.
    void setMovie(const QString& file);
    // Shows the text centred and starts the progress chain (the download chain with true).
    void setText(const QString& text, bool download);
    void setText(const QString& text) { setText(text, false); }
    void setInfo(const QString& info);
    void setMsgId(const QString& id) { m_strMsgId = id; }
    // Restarts the current animation.
    void resetMovie();
    void onUpdateProgress();
    void onDownLoadProgress();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void placeText();
    void placeInfo();
    // Sets the percentage text, re-centring it when its length changed.
    void showPercent(const QString& text);
    void onProgressTick();

    QLabel* m_pMovieLabel = nullptr;
    QLabel* m_pTextLabel = nullptr;
    QLabel* m_pInfoLabel = nullptr;
    QString m_strMovieFile;
    QString m_strMsgId;
    bool m_bRealProgress = false;
    int m_iProgressBase = 0;
    bool m_bDownloadChain = false;
    QTimer m_progressTimer;
};

}  // namespace KOVXU
