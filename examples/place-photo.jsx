// The demo's designer at work: paints a small sunset picture (a document of its own, exported
// as a JPEG at 300 ppi next to the print) and places it into the print's "Photo" frame, then
// saves the print. Runs on the front document.
(function () {
    var print = app.activeDocument;
    var frame = print.pages[0].rectangles.itemByName("Photo");
    if (!frame) throw new Error("The print has no Photo frame.");
    var b = frame.geometricBounds;  // top, left, bottom, right
    var w = b[3] - b[1], h = b[2] - b[0];

    var art = app.documents.add(false);
    art.documentPreferences.pageWidth = w;
    art.documentPreferences.pageHeight = h;
    art.swatches.add({ name: "Sky", space: ColorSpace.RGB, colorValue: [250, 160, 90] });
    art.swatches.add({ name: "Sea", space: ColorSpace.RGB, colorValue: [30, 70, 130] });
    art.swatches.add({ name: "Sun", space: ColorSpace.RGB, colorValue: [255, 230, 120] });
    var page = art.pages[0];
    page.rectangles.add({ geometricBounds: [0, 0, h * 0.6, w], fillColor: "Sky" });
    page.rectangles.add({ geometricBounds: [h * 0.6, 0, h, w], fillColor: "Sea" });
    page.rectangles.add({ geometricBounds: [h * 0.35, w * 0.42, h * 0.55, w * 0.58], fillColor: "Sun" });
    var photo = new File(print.filePath + "/sunset-photo.jpg");
    app.jpegExportPreferences.exportResolution = 200;
    app.jpegExportPreferences.jpegQuality = JPEGOptionsQuality.HIGH;
    app.jpegExportPreferences.useDocumentBleeds = false;
    art.exportFile(ExportFormat.JPG, photo);
    art.close(SaveOptions.NO);

    frame.place(photo);
    frame.fit(FitOptions.FILL_PROPORTIONALLY);
    print.save();
})();
