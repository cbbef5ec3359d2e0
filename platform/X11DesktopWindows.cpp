#include "platform/DesktopWindows.h"
#include "platform/X11Display.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QHostInfo>
#include <QSet>
#include <QWindow>

#include <xcb/xcb.h>
#ifdef VELMORA_HAVE_XCB_RES
#include <xcb/res.h>
#endif

#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

template<typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template<typename T> Reply<T> owned(T *reply)
{
    return Reply<T>(reply, &std::free);
}

const char *const kTypePrefix = "_NET_WM_WINDOW_TYPE_";
const char *const kTypes[] = {
    "NORMAL", "DIALOG",        "SPLASH",     "DESKTOP", "DOCK",         "UTILITY", "TOOLBAR",
    "MENU",   "DROPDOWN_MENU", "POPUP_MENU", "TOOLTIP", "NOTIFICATION", "COMBO",   "DND"};

// Reads EWMH and ICCCM properties over the connection Qt keeps to the display,
// so only windows of the display this program's own windows are on are seen.
class X11DesktopWindows : public DesktopWindows
{
public:
    X11DesktopWindows(xcb_connection_t *connection, xcb_window_t root)
        : mConnection(connection)
        , mRoot(root)
        , mHost(QHostInfo::localHostName())
    {}

    QList<TopWindow> TopWindows() override
    {
        if (!mServerAsked) {
            mServerAsked = true;
            mServerHere = serverSeesThisMachine();
        }
        QList<TopWindow> out;
        const QList<quint32> ids = cardinals(mRoot, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
        const QSet<quint32> own = ownWindows();
        for (quint32 id : ids)
            out << describe(id, own);
        return out;
    }

    QString RequestClose(const TopWindow &w) override
    {
        const xcb_atom_t protocols = atom("WM_PROTOCOLS");
        const xcb_atom_t deleteWindow = atom("WM_DELETE_WINDOW");
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        QString how;
        if (cardinals(w.id, protocols, XCB_ATOM_ATOM).contains(deleteWindow)) {
            // The window's own close handling runs: it may ask to save or refuse.
            event.window = w.id;
            event.type = protocols;
            event.data.data32[0] = deleteWindow;
            event.data.data32[1] = XCB_CURRENT_TIME;
            xcb_send_event(mConnection, false, w.id, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char *>(&event));
            how = QStringLiteral("WM_DELETE_WINDOW");
        } else if (windowManagerSupports("_NET_CLOSE_WINDOW")) {
            // A window without close handling is closed by the window manager,
            // as its frame's close button would.
            event.window = w.id;
            event.type = atom("_NET_CLOSE_WINDOW");
            event.data.data32[0] = XCB_CURRENT_TIME;
            event.data.data32[1] = 2; // asked by a pager-like tool, not by the program
            xcb_send_event(mConnection, false, mRoot,
                           XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                               XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                           reinterpret_cast<const char *>(&event));
            how = QStringLiteral("_NET_CLOSE_WINDOW");
        }
        xcb_flush(mConnection);
        return how;
    }

private:
    // The window types by their atoms, asked of the server the first time a
    // window is described (not while the program starts), all in one round trip.
    const QHash<xcb_atom_t, QString> &typeNames()
    {
        if (!mTypeNames.isEmpty())
            return mTypeNames;
        std::vector<xcb_intern_atom_cookie_t> cookies;
        for (const char *type : kTypes) {
            const QByteArray name = QByteArray(kTypePrefix) + type;
            cookies.push_back(xcb_intern_atom(mConnection, false, name.size(), name.constData()));
        }
        for (size_t i = 0; i < cookies.size(); ++i) {
            const auto reply = owned(xcb_intern_atom_reply(mConnection, cookies[i], nullptr));
            if (reply)
                mTypeNames.insert(reply->atom, QString::fromLatin1(kTypes[i]));
        }
        return mTypeNames;
    }

    xcb_atom_t atom(const QByteArray &name)
    {
        const auto found = mAtoms.constFind(name);
        if (found != mAtoms.constEnd())
            return *found;
        const auto reply = owned(xcb_intern_atom_reply(
            mConnection, xcb_intern_atom(mConnection, false, name.size(), name.constData()),
            nullptr));
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        mAtoms.insert(name, a);
        return a;
    }

    Reply<xcb_get_property_reply_t> property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                                             uint32_t longs = 4096)
    {
        return owned(xcb_get_property_reply(
            mConnection, xcb_get_property(mConnection, false, window, name, type, 0, longs),
            nullptr));
    }

    QList<quint32> cardinals(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
    {
        QList<quint32> out;
        const auto reply = property(window, name, type);
        if (!reply || reply->format != 32)
            return out;
        const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        for (int i = 0; i < count; ++i)
            out << values[i];
        return out;
    }

    QByteArray bytes(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
    {
        const auto reply = property(window, name, type, 256);
        if (!reply || reply->format != 8)
            return {};
        return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    }

    bool windowManagerSupports(const char *name)
    {
        return cardinals(mRoot, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM).contains(atom(name));
    }

    QSet<quint32> ownWindows() const
    {
        QSet<quint32> own;
        for (const QWindow *w : QGuiApplication::allWindows()) {
            if (w->handle())
                own.insert(quint32(w->winId()));
        }
        return own;
    }

    // The user owns the process when he owns its folder under /proc.
    static bool runsAsThisUser(qint64 pid)
    {
        const QFileInfo info(QStringLiteral("/proc/%1").arg(pid));
        return info.exists() && info.ownerId() == ::getuid();
    }

    TopWindow describe(quint32 id, const QSet<quint32> &own)
    {
        TopWindow w;
        w.id = id;
        QByteArray title = bytes(id, atom("_NET_WM_NAME"), atom("UTF8_STRING"));
        if (title.isEmpty())
            title = bytes(id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
        w.title = QString::fromUtf8(title);
        // WM_CLASS is the instance name, a zero, then the class name.
        const QList<QByteArray> wmClass = bytes(id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).split('\0');
        w.windowClass = QString::fromLocal8Bit(wmClass.value(1));
        for (quint32 type : cardinals(id, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM))
            w.types << typeNames().value(type, QStringLiteral("OTHER"));
        w.transient = !cardinals(id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW).isEmpty();
        const auto attributes = owned(xcb_get_window_attributes_reply(
            mConnection, xcb_get_window_attributes(mConnection, id), nullptr));
        const QList<quint32> state = cardinals(id, atom("WM_STATE"), atom("WM_STATE"));
        constexpr quint32 kIconic = 3;
        w.shown = attributes &&
                  (attributes->map_state == XCB_MAP_STATE_VIEWABLE || state.value(0) == kIconic);
        // A process number means something only on the machine it comes from.
        const QString machine =
            QString::fromLocal8Bit(bytes(id, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING));
        const bool fromHere = machine.compare(mHost, Qt::CaseInsensitive) == 0;
        // The server knows the process of a client on its own machine, whether
        // or not the window names one (many programs do not), and cannot be
        // told a wrong one. A window that says it comes from elsewhere came
        // through a forwarder, which is not the program to end.
        if (mServerHere && (fromHere || machine.isEmpty()))
            w.pid = serverKnownProcess(id);
        const QList<quint32> pid = cardinals(id, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
        if (w.pid == 0 && !pid.isEmpty() && fromHere)
            w.pid = pid.first();
        if (w.pid != 0)
            w.sameUser = runsAsThisUser(w.pid);
        w.own = own.contains(id) || w.pid == ::getpid();
        return w;
    }

#ifdef VELMORA_HAVE_XCB_RES
    // The process of the client that made the resource, as the server knows
    // it (X-Resource 1.2); 0 when it does not know it.
    qint64 serverKnownProcess(quint32 resource)
    {
        xcb_res_client_id_spec_t spec{resource, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        xcb_generic_error_t *error = nullptr;
        const auto reply = owned(xcb_res_query_client_ids_reply(
            mConnection, xcb_res_query_client_ids(mConnection, 1, &spec), &error));
        std::free(error);
        if (!reply)
            return 0;
        for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem;
             xcb_res_client_id_value_next(&it)) {
            if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
                xcb_res_client_id_value_value_length(it.data) >= 1)
                return *xcb_res_client_id_value_value(it.data);
        }
        return 0;
    }

    // The server's process numbers are this machine's when it names this
    // program's own process rightly: a display reached over the network, or
    // from another process namespace, gives another number or none.
    bool serverSeesThisMachine()
    {
        const xcb_query_extension_reply_t *ext = xcb_get_extension_data(mConnection, &xcb_res_id);
        if (!ext || !ext->present)
            return false;
        const auto version = owned(xcb_res_query_version_reply(
            mConnection, xcb_res_query_version(mConnection, 1, 2), nullptr));
        if (!version || (version->server_major == 1 && version->server_minor < 2))
            return false;
        // A resource of this connection: a pixmap made for the question.
        const xcb_pixmap_t probe = xcb_generate_id(mConnection);
        const auto root = owned(
            xcb_get_geometry_reply(mConnection, xcb_get_geometry(mConnection, mRoot), nullptr));
        if (!root)
            return false;
        xcb_create_pixmap(mConnection, root->depth, probe, mRoot, 1, 1);
        const bool here = serverKnownProcess(probe) == ::getpid();
        xcb_free_pixmap(mConnection, probe);
        xcb_flush(mConnection);
        return here;
    }
#else
    qint64 serverKnownProcess(quint32)
    {
        return 0;
    }
    bool serverSeesThisMachine()
    {
        return false;
    }
#endif

    xcb_connection_t *mConnection;
    xcb_window_t mRoot;
    bool mServerAsked = false;
    bool mServerHere = false;
    QString mHost;
    QHash<QByteArray, xcb_atom_t> mAtoms;
    QHash<xcb_atom_t, QString> mTypeNames;
};

} // namespace

std::unique_ptr<DesktopWindows> MakeDesktopWindows()
{
    const std::optional<X11Display> display = QtX11Display();
    if (!display)
        return nullptr;
    return std::make_unique<X11DesktopWindows>(display->connection, display->root);
}
