#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

class frmVoice;

// The engine as Velmora drives it: each member is reached by a line on the
// control channel (see VelvoxChannel). Member names are matched without
// regard to letter case.
class clsStart : public QObject
{
    Q_OBJECT

public:
    clsStart();
    ~clsStart() override;

    // Serves one control line; fd is a descriptor that came with it, or -1.
    // Returns the answer line without its line end. A descriptor that the
    // call does not take is closed.
    QByteArray serve(const QByteArray &line, int fd);

    void InitVoice();
    void TerminateVoice();
    void SetSocketHandle(int fd);
    void StartRecording();
    bool StopRecording();
    void StartPlaying();
    void StopPlaying();

    bool mFlagActive = false;
    quint64 ChatHandle = 0;

signals:
    // TerminateVoice ran: the program ends once its answer is out.
    void terminated();

private:
    QByteArray call(const QByteArray &member, int &fd);
    QByteArray get(const QByteArray &property) const;
    QByteArray set(const QByteArray &property, const QByteArray &value);

    QPointer<frmVoice> mForm;
};
