#pragma once
// One function per area adds that area's routes.

namespace httplib {
class Server;
} // namespace httplib

namespace devserver {

struct Backend;

// Sign-in, registration, the forgotten password and the signed-in user.
void addAuthRoutes(httplib::Server &http, Backend &backend);
// Name, password and e-mail address of the signed-in user.
void addAccountRoutes(httplib::Server &http, Backend &backend);
void addSessionRoutes(httplib::Server &http, Backend &backend);
void addTwoFactorRoutes(httplib::Server &http, Backend &backend);
// The service's own status and the outbox of sent e-mails.
void addDevRoutes(httplib::Server &http, Backend &backend);
// The pages the e-mailed links open in a browser.
void addEmailPages(httplib::Server &http, Backend &backend);

} // namespace devserver
