#pragma once

/// The corners of the popover that carry a resize grip.
enum class ResizeCorner { bottomLeft, bottomRight };
