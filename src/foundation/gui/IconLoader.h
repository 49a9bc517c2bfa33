#pragma once

#include "platform/Catalogue.h"

// File icons for the catalogues, which do not link the window toolkit themselves.
class FileIconLoader : public platform::IconLoader {
public:
    QIcon iconForFile(const QByteArray& path, int points) override;
};
