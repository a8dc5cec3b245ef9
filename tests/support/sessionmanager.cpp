// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "sessionmanager.h"

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr char Stop = 0, LogOut = 1;
} // namespace

struct SessionManager::Callbacks {
    static SessionManager *of(SmPointer data) { return static_cast<SessionManager *>(data); }

    static Status newClient(
        SmsConn sms, SmPointer data, unsigned long *mask, SmsCallbacks *callbacks, char **)
    {
        SessionManager *self = of(data);
        self->m_sms = sms;
        *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask
            | SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask
            | SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask
            | SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
        callbacks->register_client = {registerClient, data};
        callbacks->interact_request = {interactRequest, data};
        callbacks->interact_done = {[](SmsConn, SmPointer, Bool) { return; }, data};
        callbacks->save_yourself_request
            = {[](SmsConn, SmPointer, int, Bool, int, Bool, Bool) { return; }, data};
        callbacks->save_yourself_phase2_request
            = {[](SmsConn sms, SmPointer) { SmsSaveYourselfPhase2(sms); }, data};
        callbacks->save_yourself_done = {saveYourselfDone, data};
        callbacks->close_connection = {closeConnection, data};
        callbacks->set_properties = {setProperties, data};
        callbacks->delete_properties = {deleteProperties, data};
        callbacks->get_properties = {getProperties, data};
        return 1;
    }
    static Status registerClient(SmsConn sms, SmPointer data, char *previousId)
    {
        std::free(previousId);
        char *id = SmsGenerateClientID(sms);
        const Status status = SmsRegisterClientReply(sms, id);
        std::free(id);
        const std::lock_guard<std::mutex> lock(of(data)->m_mutex);
        of(data)->m_registered = true;
        return status;
    }
    static void interactRequest(SmsConn sms, SmPointer data, int)
    {
        {
            const std::lock_guard<std::mutex> lock(of(data)->m_mutex);
            of(data)->m_interactAsked = true;
        }
        SmsInteract(sms); // allowed: the save was sent with SmInteractStyleAny
    }
    static void saveYourselfDone(SmsConn sms, SmPointer data, Bool success)
    {
        {
            const std::lock_guard<std::mutex> lock(of(data)->m_mutex);
            of(data)->m_saveSuccess = success != 0;
        }
        if (success)
            SmsDie(sms);
        else
            SmsShutdownCancelled(sms);
    }
    static void closeConnection(SmsConn sms, SmPointer data, int count, char **reasons)
    {
        SmFreeReasons(count, reasons);
        SmsCleanUp(sms);
        of(data)->m_sms = nullptr;
    }
    static void setProperties(SmsConn, SmPointer, int count, SmProp **properties)
    {
        for (int i = 0; i < count; ++i)
            SmFreeProperty(properties[i]);
        std::free(properties);
    }
    static void getProperties(SmsConn sms, SmPointer) { SmsReturnProperties(sms, 0, nullptr); }
    static void deleteProperties(SmsConn, SmPointer, int count, char **names)
    {
        for (int i = 0; i < count; ++i)
            std::free(names[i]);
        std::free(names);
    }
};

SessionManager::SessionManager()
{
    // libICE's own handler for a broken connection ends the process: here the client ending
    // is what the test waits for.
    IceSetIOErrorHandler([](IceConn) { return; });
    char error[256] = {};
    if (!SmsInitialize(
            "varnex-tests", "1.0", Callbacks::newClient, this, [](char *) -> Bool { return True; },
            sizeof error, error)
        || !IceListenForConnections(&m_listenerCount, &m_listeners, sizeof error, error))
        return;
    // The client authenticates by being on this machine, as with a session manager run with
    // host-based authentication: no ICE authority file is written for it.
    for (int i = 0; i < m_listenerCount; ++i)
        IceSetHostBasedAuthProc(m_listeners[i], [](char *) -> Bool { return True; });
    char *address = IceComposeNetworkIdList(m_listenerCount, m_listeners);
    m_address = address;
    std::free(address);
    if (::pipe2(m_wake, O_CLOEXEC) != 0)
        return;
    m_thread = std::thread(&SessionManager::serve, this);
}

SessionManager::~SessionManager()
{
    if (m_thread.joinable()) {
        wake(Stop);
        m_thread.join();
    }
    if (m_ice) {
        IceSetShutdownNegotiation(m_ice, False);
        IceCloseConnection(m_ice);
    }
    if (m_listeners)
        IceFreeListenObjs(m_listenerCount, m_listeners);
    for (const int fd : m_wake) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool SessionManager::clientRegistered() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_registered;
}

void SessionManager::logOut()
{
    wake(LogOut);
}

std::optional<bool> SessionManager::saveLetLogoutGoOn() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_saveSuccess;
}

bool SessionManager::clientAskedToInteract() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_interactAsked;
}

void SessionManager::wake(char command)
{
    if (::write(m_wake[1], &command, 1) != 1)
        std::abort();
}

void SessionManager::serve()
{
    while (true) {
        std::vector<pollfd> ready {{m_wake[0], POLLIN, 0}};
        for (int i = 0; i < m_listenerCount; ++i)
            ready.push_back({IceGetListenConnectionNumber(m_listeners[i]), POLLIN, 0});
        if (m_ice)
            ready.push_back({IceConnectionNumber(m_ice), POLLIN, 0});
        if (::poll(ready.data(), ready.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (ready[0].revents) {
            char command = Stop;
            if (::read(m_wake[0], &command, 1) != 1 || command == Stop)
                return;
            if (command == LogOut && m_sms)
                SmsSaveYourself(m_sms, SmSaveGlobal, True, SmInteractStyleAny, False);
        }
        for (int i = 0; i < m_listenerCount; ++i) {
            if (!(ready[std::size_t(i) + 1].revents & POLLIN))
                continue;
            IceAcceptStatus status;
            IceConn accepted = IceAcceptConnection(m_listeners[i], &status);
            if (accepted && m_ice) { // one client at a time
                IceSetShutdownNegotiation(accepted, False);
                IceCloseConnection(accepted);
            } else if (accepted) {
                m_ice = accepted;
            }
        }
        if (m_ice && ready.size() > std::size_t(m_listenerCount) + 1 && ready.back().revents
            && IceProcessMessages(m_ice, nullptr, nullptr) == IceProcessMessagesIOError) {
            if (m_sms) {
                SmsCleanUp(m_sms);
                m_sms = nullptr;
            }
            IceSetShutdownNegotiation(m_ice, False);
            IceCloseConnection(m_ice);
            m_ice = nullptr;
        }
    }
}
