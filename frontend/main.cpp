// TAVRO80 - the windowed front end.
//   TAVRO80 [-Lfile] [-Ofile] [-Tfile] [file]
//   TAVRO80 /Automation (or /Embedding): hidden, serving automation clients on the session bus
#include <QApplication>
#include "app.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("PERVA"));
    QCoreApplication::setApplicationName(QStringLiteral("TAVRO"));
    QCoreApplication::setApplicationVersion(QStringLiteral("8.0"));
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    int rc = 0;
    {
        CTAVROApp app(args);
        if (app.InitInstance()) rc = app.Run();
    }
    return rc;
}
