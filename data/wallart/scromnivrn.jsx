#targetengine main
// Panelcraft's preflight and export: checks the linked document of a wall-art print against
// the print and the resolution limits, then writes the print's JPEG and an XML report.
// Input:  "Tolva_gData_Panelcraft", a header  var gData = { key:value, ... }  with
//         rootDataPath, templateFullPath, wallArtTitle, localeName, pageWidth, pageHeight,
//         bleed, safeAreaMargin (whole points), minWarningResolution, minOKResolution (pixels
//         per inch of the placed pictures), xmlExportPath, jpegExportPath, jpegID,
//         versWallArtPlugin, versOS, versID.
// Checks: one page of pageWidth x pageHeight points (rounded), the bleed on every side, at
//         least one placed picture, every picture's file present, every picture at least
//         minWarningResolution ppi. A picture below minOKResolution ppi asks the user whether
//         to export anyway. What the user is shown is in the language of localeName.
// Answer: "Tolva_scriptResult" empty when nothing stops the upload, else the findings that
//         stop it (one per line); the JPEG at jpegExportPath (page and bleed, at the
//         resolution of Resources/Tolva_JPEG_Export.txt) and the report at xmlExportPath only
//         when the print may be uploaded; neither when the user declines the export. A JPEG or
//         report that cannot be written ends the run with an error, "Tolva_scriptResult" then
//         "%LOCALIZED%" and the message for the user (the file and the system's reason).
//         "Tolva_scriptArgLogList", the log lines (TAB-separated).
(function () {
    var logLines = [];
    function log(text) { logLines.push(String(text)); }
    function finish() { app.scriptArgs.set("Tolva_scriptArgLogList", logLines.join("\t")); }

    function readSettings(root) {
        var settings = { resolution: 0, quality: "maximum" };
        var f = new File(root + "/Resources/Tolva_JPEG_Export.txt");
        if (!f.exists) return settings;
        f.open("r");
        var lines = f.read().split(/\r\n|\r|\n/);
        f.close();
        for (var i = 0; i < lines.length; i++) {
            if (lines[i].charAt(0) === "#") continue;
            var c = lines[i].split("\t");
            if (c.length < 2) continue;
            if (c[0] === "resolution") settings.resolution = Number(c[1]);
            if (c[0] === "quality") settings.quality = c[1];
        }
        return settings;
    }

    function qualityOf(name) {
        switch (String(name).toLowerCase()) {
            case "low": return JPEGOptionsQuality.LOW;
            case "medium": return JPEGOptionsQuality.MEDIUM;
            case "high": return JPEGOptionsQuality.HIGH;
            default: return JPEGOptionsQuality.MAXIMUM;
        }
    }

    function xml(text) {
        return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
            .replace(/"/g, "&quot;").replace(/'/g, "&apos;");
    }

    function attrs(pairs) {
        var out = "";
        for (var k in pairs) if (pairs.hasOwnProperty(k)) out += " " + k + "=\"" + xml(pairs[k]) + "\"";
        return out;
    }

    function sameNumber(a, b) { return Math.round(a) === Math.round(b); }

    // What the user is shown, in the plug-in's language (gData.localeName); English for any
    // other. ^1, ^2, ... stand for the values; a number is written with the language's decimal
    // mark, a list of numbers with its list separator. The log and the report keep the English
    // text.
    var texts = {
        enUS: {
            decimalMark: ".", listSeparator: ", ",
            pages: "The document has ^1 pages; a wall-art print has one page.",
            pageSize: "The page is ^1 x ^2 pt; this print needs ^3 x ^4 pt.",
            bleed: "The document's bleed is ^1 pt; this print needs ^2 pt on every side.",
            missing: "The picture ^1 is missing.",
            tooLow: "The picture ^1 prints at ^2 ppi; at least ^3 ppi are needed.",
            low: "The picture ^1 prints at ^2 ppi; ^3 ppi or more print best.",
            noPicture: "There is no picture on the page.",
            anyway: "Export the print anyway?", exportButton: "Export", cancelButton: "Cancel",
            title: "Panelcraft preflight",
            jpegNotWritten: "The JPEG could not be written: ^1",
            reportNotWritten: "The preflight report could not be written: ^1"
        },
        deDE: {
            decimalMark: ",", listSeparator: "; ",
            pages: "Das Dokument hat ^1 Seiten; ein Wandbild-Druck hat eine Seite.",
            pageSize: "Die Seite ist ^1 x ^2 pt groß; dieser Druck braucht ^3 x ^4 pt.",
            bleed: "Der Anschnitt des Dokuments ist ^1 pt; dieser Druck braucht ^2 pt auf jeder Seite.",
            missing: "Das Bild ^1 fehlt.",
            tooLow: "Das Bild ^1 wird mit ^2 ppi gedruckt; mindestens ^3 ppi sind nötig.",
            low: "Das Bild ^1 wird mit ^2 ppi gedruckt; mit ^3 ppi oder mehr wird der Druck am besten.",
            noPicture: "Auf der Seite ist kein Bild.",
            anyway: "Den Druck trotzdem exportieren?", exportButton: "Exportieren", cancelButton: "Abbrechen",
            title: "Panelcraft-Preflight",
            jpegNotWritten: "Das JPEG konnte nicht geschrieben werden: ^1",
            reportNotWritten: "Der Preflight-Bericht konnte nicht geschrieben werden: ^1"
        },
        frFR: {
            decimalMark: ",", listSeparator: " ; ",
            pages: "Le document compte ^1 pages ; une impression d'œuvre murale n'a qu'une page.",
            pageSize: "La page mesure ^1 x ^2 pt ; cette impression demande ^3 x ^4 pt.",
            bleed: "Le fond perdu du document est de ^1 pt ; cette impression demande ^2 pt de chaque côté.",
            missing: "L'image ^1 est introuvable.",
            tooLow: "L'image ^1 s'imprime à ^2 ppi ; il faut au moins ^3 ppi.",
            low: "L'image ^1 s'imprime à ^2 ppi ; le meilleur résultat s'obtient à partir de ^3 ppi.",
            noPicture: "La page ne contient aucune image.",
            anyway: "Exporter l'impression quand même ?", exportButton: "Exporter", cancelButton: "Annuler",
            title: "Contrôle en amont Panelcraft",
            jpegNotWritten: "Impossible d'écrire le JPEG : ^1",
            reportNotWritten: "Impossible d'écrire le rapport de contrôle en amont : ^1"
        },
        esES: {
            decimalMark: ",", listSeparator: "; ",
            pages: "El documento tiene ^1 páginas; un cuadro tiene una sola página.",
            pageSize: "La página mide ^1 x ^2 pt; esta impresión necesita ^3 x ^4 pt.",
            bleed: "El sangrado del documento es de ^1 pt; esta impresión necesita ^2 pt en cada lado.",
            missing: "Falta la imagen ^1.",
            tooLow: "La imagen ^1 se imprime a ^2 ppi; se necesitan al menos ^3 ppi.",
            low: "La imagen ^1 se imprime a ^2 ppi; con ^3 ppi o más se obtiene la mejor impresión.",
            noPicture: "No hay ninguna imagen en la página.",
            anyway: "¿Exportar la impresión de todos modos?", exportButton: "Exportar", cancelButton: "Cancelar",
            title: "Comprobación previa de Panelcraft",
            jpegNotWritten: "No se pudo escribir el JPEG: ^1",
            reportNotWritten: "No se pudo escribir el informe de comprobación previa: ^1"
        },
        ptBR: {
            decimalMark: ",", listSeparator: "; ",
            pages: "O documento tem ^1 páginas; um quadro tem uma só página.",
            pageSize: "A página mede ^1 x ^2 pt; esta impressão precisa de ^3 x ^4 pt.",
            bleed: "A sangria do documento é de ^1 pt; esta impressão precisa de ^2 pt em cada lado.",
            missing: "A imagem ^1 está faltando.",
            tooLow: "A imagem ^1 é impressa a ^2 ppi; são necessários pelo menos ^3 ppi.",
            low: "A imagem ^1 é impressa a ^2 ppi; com ^3 ppi ou mais a impressão fica melhor.",
            noPicture: "Não há nenhuma imagem na página.",
            anyway: "Exportar a impressão mesmo assim?", exportButton: "Exportar", cancelButton: "Cancelar",
            title: "Verificação prévia do Panelcraft",
            jpegNotWritten: "Não foi possível gravar o JPEG: ^1",
            reportNotWritten: "Não foi possível gravar o relatório de verificação prévia: ^1"
        },
        nlNL: {
            decimalMark: ",", listSeparator: "; ",
            pages: "Het document heeft ^1 pagina's; een afdruk voor wanddecoratie heeft één pagina.",
            pageSize: "De pagina is ^1 x ^2 pt; deze afdruk heeft ^3 x ^4 pt nodig.",
            bleed: "De afloop van het document is ^1 pt; deze afdruk heeft aan elke kant ^2 pt nodig.",
            missing: "De afbeelding ^1 ontbreekt.",
            tooLow: "De afbeelding ^1 wordt met ^2 ppi afgedrukt; er is minstens ^3 ppi nodig.",
            low: "De afbeelding ^1 wordt met ^2 ppi afgedrukt; met ^3 ppi of meer wordt de afdruk het mooist.",
            noPicture: "Er staat geen afbeelding op de pagina.",
            anyway: "De afdruk toch exporteren?", exportButton: "Exporteren", cancelButton: "Annuleren",
            title: "Panelcraft-preflight",
            jpegNotWritten: "Het JPEG-bestand kon niet worden geschreven: ^1",
            reportNotWritten: "Het preflightrapport kon niet worden geschreven: ^1"
        },
        itIT: {
            decimalMark: ",", listSeparator: "; ",
            pages: "Il documento ha ^1 pagine; un quadro ha una sola pagina.",
            pageSize: "La pagina misura ^1 x ^2 pt; questa stampa richiede ^3 x ^4 pt.",
            bleed: "L'abbondanza del documento è di ^1 pt; questa stampa richiede ^2 pt su ogni lato.",
            missing: "Manca l'immagine ^1.",
            tooLow: "L'immagine ^1 viene stampata a ^2 ppi; sono necessari almeno ^3 ppi.",
            low: "L'immagine ^1 viene stampata a ^2 ppi; con ^3 ppi o più la stampa riesce meglio.",
            noPicture: "Nella pagina non c'è nessuna immagine.",
            anyway: "Esportare comunque la stampa?", exportButton: "Esporta", cancelButton: "Annulla",
            title: "Verifica preliminare di Panelcraft",
            jpegNotWritten: "Impossibile scrivere il JPEG: ^1",
            reportNotWritten: "Impossibile scrivere il rapporto di verifica preliminare: ^1"
        }
    };

    // A finding: the key of its text and its values.
    function finding(key, values) { return { key: key, values: values || [] }; }

    // The text of finding f in the language of t.
    function say(t, f) {
        function value(v) {
            return typeof v === "number" ? String(v).replace(".", t.decimalMark) : String(v);
        }
        return t[f.key].replace(/\^([1-9])/g, function (whole, n) {
            var v = f.values[Number(n) - 1];
            if (!(v instanceof Array)) return value(v);
            var parts = [];
            for (var i = 0; i < v.length; i++) parts.push(value(v[i]));
            return parts.join(t.listSeparator);
        });
    }

    function sayAll(t, findings) {
        var out = [];
        for (var i = 0; i < findings.length; i++) out.push(say(t, findings[i]));
        return out;
    }

    function messageOf(e) { return e && e.message ? e.message : String(e); }

    // A file that cannot be written ends the run: the user is told which and why, in the
    // language of t (English until the header is read); the log keeps the English text.
    var t;
    function notWritten(key, reason) {
        var f = finding(key, [reason]);
        app.scriptArgs.set("Tolva_scriptResult", "%LOCALIZED%" + say(t || texts.enUS, f));
        throw new Error(say(texts.enUS, f));
    }

    try {
        var header = app.scriptArgs.get("Tolva_gData_Panelcraft");
        if (!header) throw new Error("no data header");
        var gData;
        eval(header);
        var g = gData;
        if (!g) throw new Error("the data header does not set gData");
        if (!g.jpegExportPath || !g.xmlExportPath) throw new Error("no output files named");
        t = texts[g.localeName] || texts.enUS;

        var doc = app.activeDocument;
        if (!doc || !doc.isValid || String(doc.fullName.fsName) !== String(g.templateFullPath)) {
            doc = app.open(new File(g.templateFullPath));
        }

        var blocking = [];
        var warnings = [];
        var pictures = [];
        var pages = doc.pages;
        if (pages.length !== 1) {
            blocking.push(finding("pages", [pages.length]));
        }
        var page = pages[0];
        if (!sameNumber(page.width, g.pageWidth) || !sameNumber(page.height, g.pageHeight)) {
            blocking.push(finding("pageSize", [page.width, page.height, g.pageWidth, g.pageHeight]));
        }
        var p = doc.documentPreferences;
        var bleeds = [p.documentBleedTopOffset, p.documentBleedInsideOrLeftOffset, p.documentBleedBottomOffset,
                      p.documentBleedOutsideOrRightOffset];
        for (var b = 0; b < bleeds.length; b++) {
            if (!sameNumber(bleeds[b], g.bleed)) {
                blocking.push(finding("bleed", [bleeds, g.bleed]));
                break;
            }
        }
        for (var n = 0; n < pages.length; n++) {
            var items = pages[n].allPageItems;
            for (var i = 0; i < items.length; i++) {
                var graphics = items[i].graphics;
                for (var k = 0; k < graphics.length; k++) {
                    var gr = graphics[k];
                    var ppi = gr.effectivePpi;
                    var least = Math.min(ppi[0], ppi[1]);
                    var link = gr.itemLink;
                    var status = "ok";
                    if (!new File(link.filePath).exists) {
                        status = "missing";
                        blocking.push(finding("missing", [link.name]));
                    } else if (least < g.minWarningResolution) {
                        status = "too low";
                        blocking.push(finding("tooLow", [link.name, Math.floor(least), g.minWarningResolution]));
                    } else if (least < g.minOKResolution) {
                        status = "low";
                        warnings.push(finding("low", [link.name, Math.floor(least), g.minOKResolution]));
                    }
                    pictures.push({ name: link.name, path: link.filePath, ppi: Math.floor(least),
                                    pixels: gr.pixelSize.join(" x "), status: status });
                }
            }
        }
        if (pictures.length === 0) blocking.push(finding("noPicture"));

        var blockingText = sayAll(texts.enUS, blocking), warningText = sayAll(texts.enUS, warnings);
        for (var f = 0; f < blocking.length; f++) log("scromnivrn.jsx: " + blockingText[f]);
        for (var v = 0; v < warnings.length; v++) log("scromnivrn.jsx: warning: " + warningText[v]);
        if (blocking.length > 0) {
            app.scriptArgs.set("Tolva_scriptResult", sayAll(t, blocking).join("\n"));
            finish();
            return;
        }
        if (warnings.length > 0) {
            var answer = app.askUser(sayAll(t, warnings).join("\n") + "\n\n" + t.anyway,
                                     [t.exportButton, t.cancelButton], t.title, 1);
            if (answer !== 0) {
                log("scromnivrn.jsx: the user did not export the print.");
                finish();
                return;
            }
        }

        var settings = readSettings(g.rootDataPath);
        var resolution = settings.resolution > 0 ? settings.resolution : g.minOKResolution;
        var jp = app.jpegExportPreferences;
        jp.exportResolution = resolution;
        jp.jpegQuality = qualityOf(settings.quality);
        jp.jpegExportRange = ExportRangeOrAllPages.EXPORT_ALL;
        jp.useDocumentBleeds = true;
        try {
            doc.exportFile(ExportFormat.JPG, new File(g.jpegExportPath));
        } catch (e) {
            notWritten("jpegNotWritten", messageOf(e));
        }
        var pixelW = Math.round((g.pageWidth + 2 * g.bleed) * resolution / 72);
        var pixelH = Math.round((g.pageHeight + 2 * g.bleed) * resolution / 72);
        log("scromnivrn.jsx: JPEG " + pixelW + " x " + pixelH + " px at " + resolution + " ppi.");

        var report = [];
        report.push("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        report.push("<preflightReport" + attrs({ jpegID: g.jpegID, result: warnings.length ? "warning" : "ok" }) + ">");
        report.push("  <versions" + attrs({ plugin: g.versWallArtPlugin, os: g.versOS, host: g.versID }) + "/>");
        report.push("  <document" + attrs({ path: g.templateFullPath, title: g.wallArtTitle, locale: g.localeName }) + "/>");
        report.push("  <print" + attrs({ width: g.pageWidth, height: g.pageHeight, bleed: g.bleed,
                                         safeArea: g.safeAreaMargin }) + "/>");
        report.push("  <jpeg" + attrs({ resolution: resolution, width: pixelW, height: pixelH }) + "/>");
        report.push("  <pictures" + attrs({ minWarningResolution: g.minWarningResolution,
                                            minOKResolution: g.minOKResolution }) + ">");
        for (var q = 0; q < pictures.length; q++) {
            report.push("    <picture" + attrs({ name: pictures[q].name, ppi: pictures[q].ppi, pixels: pictures[q].pixels,
                                                 status: pictures[q].status }) + "/>");
        }
        report.push("  </pictures>");
        for (var w = 0; w < warnings.length; w++) report.push("  <warning>" + xml(warningText[w]) + "</warning>");
        report.push("</preflightReport>");
        var out = new File(g.xmlExportPath);
        var why = "cannot write " + g.xmlExportPath;
        if (!out.open("w")) notWritten("reportNotWritten", out.error || why);
        out.write(report.join("\n") + "\n");
        if (!out.close()) notWritten("reportNotWritten", out.error || why);
    } catch (e) {
        log("scromnivrn.jsx: " + messageOf(e));
        finish();
        throw e;
    }
    finish();
})();
