#pragma once

class QPrintPreviewWidget;
class QWidget;

namespace wdx {

// A preview opens showing the top of its first page, whatever zoom it fits to.
void OpenAtFirstPage(QPrintPreviewWidget* preview);
// "Zoom In", "Zoom Out", "Fit Width" and "Whole Page" for a preview shown inside a screen.
QWidget* PreviewZoomBar(QPrintPreviewWidget* preview);

} // namespace wdx
