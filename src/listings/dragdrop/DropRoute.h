#pragma once

#include <QUrl>

#include <functional>

class QMimeData;

/// Where a drop target hands a drop: the dragged data and the folder that
/// receives it; true when the drop was taken.
using DropRoute = std::function<bool(const QMimeData *data, const QUrl &folder)>;

/// The one import routine that every drop target uses unless told otherwise.
DropRoute importDropRoute();
