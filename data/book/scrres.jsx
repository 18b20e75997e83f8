#targetengine main
// Leafcraft's resize script: fits a linked document to the product, with the help of a
// hidden template of the product's size built by the plug-in.
// Input:  "Tolva_resize_gData", a header  var gData = { key:value, ... };  with runMode,
//         localeName, rootDataPath, pluginName, pgxVersion, resizeDocFilePath,
//         templateFilePath, targetType, projBookSize, projBookSizeCode, projCoverTypeCode,
//         projPaperTypeCode, coverWidthPts, coverHeightPts, spineWidthPts (-1: not given),
//         resizeCreateNewTempl, resizeSpineInTemplate, isTrade.
// Modes:  "save frontmost"     saves the front (converted) document under a file the user
//                              chooses;
//         "pre-resize-link", "pre-resize-open", "pre-resize-upload"
//                              asks the user before a resize;
//         "pre-add-isbn-open"  asks the user before an ISBN area is added to the cover;
//         "resize"             saves the document as "<name> (resized).indd", its pages and
//                              bleed the template's (without a template, a cover is sized by
//                              the cover rule of swc.jsx with the given spine width); a cover
//                              also takes the template's spine: spine frames and guides (label
//                              "spine") that wide and centred, back and front moved outwards;
//         "isbn"               adds the ISBN area to the cover's back panel and saves it as
//                              "<name> (ISBN).indd"; with a template the cover is first fitted
//                              as "resize" fits it.
//                              <name> is the document's name without the note " (resized...)"
//                              or " (ISBN...)" an earlier run left, cut so that the copy's PDFs,
//                              up to "<copy> 100000.pdf", fit a file name; a name taken gets a
//                              number: "<name> (resized 2).indd".
// Answer: "Tolva_resize_scriptResult": empty when done, "cancelled" when the user stopped,
//         else the error; "Tolva_resize_resizedFilePathURI": the new file ("resize", "isbn");
//         "Tolva_resize_scriptArgLogList": log texts separated by TAB.
(function () {
    // The cover rule, written down in swc.jsx; this block is the same in every book script.
    // ==== cover rule: begin (the same in scr.jsx, scrres.jsx, swc.jsx, scribl.jsx, scromni.jsx) ====
    var COVER_POINTS_PER_MICROMETRE = 72 / 25400;
    var COVER_STOCK_MM = { softcover: 0.5, imagewrap: 6.0, dustjacket: 6.0 };
    var COVER_STOCK_OTHER_MM = 0.5;
    var COVER_TOLERANCE_PT = 72 / 16;

    function coverNumber(text, what) {
        var v = parseFloat(text);
        if (!isFinite(v) || v < 0) throw new Error(what + " is not a size: \"" + text + "\"");
        return v;
    }

    function coverLeaves(pageCount) { return Math.ceil(Math.max(Number(pageCount) || 0, 0) / 2); }

    function coverSpineWidth(row, thicknessUm, pageCount) {
        var stock = COVER_STOCK_MM.hasOwnProperty(row[0]) ? COVER_STOCK_MM[row[0]] : COVER_STOCK_OTHER_MM;
        var grown = coverLeaves(pageCount) * thicknessUm * COVER_POINTS_PER_MICROMETRE + stock * 72 / 25.4;
        return Math.round(Math.max(coverNumber(row[17], "smallest spine width"), grown) * 1000) / 1000;
    }

    function coverWithSpine(row, spine) {
        var panelWidth = coverNumber(row[11], "cover panel width");
        var panelHeight = coverNumber(row[12], "cover panel height");
        var bleed = coverNumber(row[14], "cover bleed");
        var pageWidth = panelWidth + spine + panelWidth;
        return { spine: spine, panelWidth: panelWidth, panelHeight: panelHeight, bleed: bleed,
                 pageWidth: pageWidth, pageHeight: panelHeight,
                 width: bleed + pageWidth + bleed, height: bleed + panelHeight + bleed };
    }

    function coverOf(row, thicknessUm, pageCount) {
        return coverWithSpine(row, coverSpineWidth(row, thicknessUm, pageCount));
    }

    function coverFits(width, height, wantWidth, wantHeight) {
        return Math.abs(width - wantWidth) <= COVER_TOLERANCE_PT + 1e-9 &&
               Math.abs(height - wantHeight) <= COVER_TOLERANCE_PT + 1e-9;
    }

    function coverText(cover) {
        return "cover " + cover.width.toFixed(3) + " x " + cover.height.toFixed(3) + " pt with its bleed, spine " +
               cover.spine.toFixed(3) + " pt";
    }
    // ==== cover rule: end ====

    var logList = [];
    function log(text) { logList.push(String(text).replace(/[\t\r\n]+/g, " ")); }
    function answer(result, path) {
        app.scriptArgs.set("Tolva_resize_scriptResult", result || "");
        if (path !== undefined) app.scriptArgs.set("Tolva_resize_resizedFilePathURI", path);
        app.scriptArgs.set("Tolva_resize_scriptArgLogList", logList.join("\t"));
    }

    // What the user is shown, in the plug-in's language (localeName); English for any other.
    var texts = {
        enUS: { resize: "The document does not fit the product. Resize it to the product's size?",
                isbn: "The cover has no area for the ISBN. Add one now?",
                go: "Continue", stop: "Cancel", title: "Leafcraft",
                save: "Save the converted document" },
        deDE: { resize: "Das Dokument passt nicht zum Produkt. Auf die Produktgröße anpassen?",
                isbn: "Der Umschlag hat keinen Bereich für die ISBN. Jetzt hinzufügen?",
                go: "Weiter", stop: "Abbrechen", title: "Leafcraft",
                save: "Konvertiertes Dokument speichern" },
        frFR: { resize: "Le document ne correspond pas au produit. L'adapter à la taille du produit ?",
                isbn: "La couverture n'a pas de zone pour l'ISBN. En ajouter une maintenant ?",
                go: "Continuer", stop: "Annuler", title: "Leafcraft",
                save: "Enregistrer le document converti" },
        esES: { resize: "El documento no se ajusta al producto. ¿Ajustarlo al tamaño del producto?",
                isbn: "La cubierta no tiene ninguna zona para el ISBN. ¿Añadir una ahora?",
                go: "Continuar", stop: "Cancelar", title: "Leafcraft",
                save: "Guardar el documento convertido" },
        ptBR: { resize: "O documento não corresponde ao produto. Ajustá-lo ao tamanho do produto?",
                isbn: "A capa não tem área para o ISBN. Adicionar uma agora?",
                go: "Continuar", stop: "Cancelar", title: "Leafcraft",
                save: "Salvar o documento convertido" },
        nlNL: { resize: "Het document past niet bij het product. Aanpassen aan de grootte van het product?",
                isbn: "De omslag heeft geen vak voor het ISBN. Nu een toevoegen?",
                go: "Doorgaan", stop: "Annuleren", title: "Leafcraft",
                save: "Het geconverteerde document bewaren" },
        itIT: { resize: "Il documento non corrisponde al prodotto. Adattarlo alle dimensioni del prodotto?",
                isbn: "La copertina non ha un'area per l'ISBN. Aggiungerne una ora?",
                go: "Continua", stop: "Annulla", title: "Leafcraft",
                save: "Salva il documento convertito" }
    };

    function textsFor(g) { return texts[g.localeName] || texts.enUS; }

    function ask(g, which) {
        var t = textsFor(g);
        return app.askUser(t[which], [t.go, t.stop], t.title, 0) === 0;
    }

    // A file name takes at most 255 bytes of UTF-8.
    var NAME_MAX_BYTES = 255;
    // The longest ending the upload puts in place of a document's ".indd": its numbered PDF.
    var LONGEST_PDF_END = " 100000.pdf";
    // The note an earlier run of ours left at the end of a name: " (resized)", " (ISBN 2)", ...
    var OUR_NOTE = / \((?:resized|ISBN)(?: [0-9]+)?\)$/;

    // The UTF-8 bytes of the character at text[i] and the code units it takes: a surrogate
    // pair is one character of four bytes, a lone half is written as U+FFFD (three bytes).
    function utf8Char(text, i) {
        var c = text.charCodeAt(i);
        if (c < 0x80) return { bytes: 1, units: 1 };
        if (c < 0x800) return { bytes: 2, units: 1 };
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.length) {
            var d = text.charCodeAt(i + 1);
            if (d >= 0xDC00 && d <= 0xDFFF) return { bytes: 4, units: 2 };
        }
        return { bytes: 3, units: 1 };
    }

    function utf8Length(text) {
        var bytes = 0;
        for (var i = 0; i < text.length;) {
            var ch = utf8Char(text, i);
            bytes += ch.bytes;
            i += ch.units;
        }
        return bytes;
    }

    // The longest start of text that takes at most max bytes of UTF-8, cut between characters.
    function cutToBytes(text, max) {
        var bytes = 0, i = 0;
        while (i < text.length) {
            var ch = utf8Char(text, i);
            if (bytes + ch.bytes > max) break;
            bytes += ch.bytes;
            i += ch.units;
        }
        return text.substring(0, i);
    }

    // A free file name next to path: "<base> (<note>).indd", then "<base> (<note> 2).indd", ...
    // <base> is the document's name without ".indd" and without the notes earlier runs left
    // (a cover fitted twice is "<name> (resized 2).indd", never "<name> (resized) (resized).indd"),
    // cut between characters so that the copy's name without ".indd" leaves room for the longest
    // ending its PDFs take, as names made from titles do: the upload writes "<copy>.pdf", then
    // "<copy> 2.pdf", ... up to "<copy> 100000.pdf".
    function freeName(path, note) {
        var slash = path.lastIndexOf("/");
        var folder = path.substring(0, slash + 1);
        var base = path.substring(slash + 1).replace(/\.indd$/i, "");
        while (OUR_NOTE.test(base)) base = base.replace(OUR_NOTE, "");
        function named(n) {
            var noted = " (" + note + (n > 1 ? " " + n : "") + ")";
            var room = NAME_MAX_BYTES - utf8Length(noted) - utf8Length(LONGEST_PDF_END);
            return folder + cutToBytes(base, room) + noted + ".indd";
        }
        var candidate = named(1);
        for (var n = 2; new File(candidate).exists; n++) candidate = named(n);
        return candidate;
    }

    function openDoc(path) {
        if (!path) throw new Error("no document was given");
        var f = new File(path);
        if (!f.exists) throw new Error("the document is missing: " + path);
        return app.open(f);
    }

    // The product's CoverInfo row for its cover and paper.
    function productRow(g) {
        var path = g.rootDataPath + "/CoverInfo/" + g.projBookSizeCode + ".txt";
        var f = new File(path);
        if (!f.exists || !f.open("r")) throw new Error("cannot read " + path);
        var lines = f.read().split(/\r\n|\r|\n/);
        f.close();
        for (var i = 0; i < lines.length; i++) {
            var c = lines[i].split("\t");
            if (c.length > 17 && c[0] === g.projCoverTypeCode && c[4] === g.projPaperTypeCode) return c;
        }
        throw new Error("no product row for " + g.projBookSizeCode + " / " + g.projCoverTypeCode + " / " +
                        g.projPaperTypeCode);
    }

    // The spine frames and guides of a cover: its items labelled "spine" (what the preflight
    // measures).
    function spineItems(doc) {
        var found = [];
        var items = doc.allPageItems;
        for (var i = 0; i < items.length; i++)
            if (items[i].label === "spine") found.push(items[i]);
        return found;
    }

    // The spine width a cover was made with: its spine frame's, else the "spineWidth" label the
    // template builder leaves; -1 when it has neither.
    function spineWidthOf(doc) {
        var spines = spineItems(doc);
        if (spines.length) {
            var b = spines[0].geometricBounds;
            return b[3] - b[1];
        }
        var labelled = parseFloat(doc.extractLabel("spineWidth"));
        return isFinite(labelled) && labelled > 0 ? labelled : -1;
    }

    // The page size, bleed (top, left, bottom, right) and, for a cover, spine width (-1: not
    // known) the document takes. The hidden template is built for the book's page count, so its
    // spine is the book's; the spine the plug-in hands over is only a whole number of points.
    function targetSize(g) {
        if (g.templateFilePath) {
            var tmpl = app.open(new File(g.templateFilePath), false);
            var t = tmpl.documentPreferences;
            var spine = g.targetType === "cover" ? spineWidthOf(tmpl) : -1;
            if (spine <= 0 && g.targetType === "cover" && g.spineWidthPts > 0) spine = g.spineWidthPts;
            return { width: t.pageWidth, height: t.pageHeight, spine: spine,
                     bleed: [t.documentBleedTopOffset, t.documentBleedInsideOrLeftOffset,
                             t.documentBleedBottomOffset, t.documentBleedOutsideOrRightOffset] };
        }
        if (g.targetType === "cover" && g.spineWidthPts > 0) {
            var cover = coverWithSpine(productRow(g), g.spineWidthPts);
            if (g.coverWidthPts > 0 && g.coverHeightPts > 0 &&
                !coverFits(cover.width, cover.height, g.coverWidthPts, g.coverHeightPts))
                throw new Error("the cover size given (" + g.coverWidthPts + " x " + g.coverHeightPts +
                                " pt) is not the product's " + coverText(cover));
            return { width: cover.pageWidth, height: cover.pageHeight, spine: cover.spine,
                     bleed: [cover.bleed, cover.bleed, cover.bleed, cover.bleed] };
        }
        throw new Error("no template was given");
    }

    // Gives the document the target's page size and bleed. A cover also gets the target's spine:
    // its spine frames and guides take the new width, centred on the new page, and what lies on
    // the back and the front moves outwards by half the page's change each (the back stays with
    // the left edge, the front with the right edge; what lies on the spine stays centred; an
    // item across the spine stretches with it). The cover's old spine is its spine frame's, else
    // its label's, else what the page leaves beside the target's panels.
    function fitDocument(doc, g, size) {
        var oldWidth = doc.pages[0].width;
        var oldSpine = -1;
        var cover = g.targetType === "cover";
        if (cover && size.spine > 0) {
            oldSpine = spineWidthOf(doc);
            if (oldSpine < 0) oldSpine = Math.min(Math.max(oldWidth - (size.width - size.spine), 0), oldWidth);
        } else if (cover && g.resizeSpineInTemplate === true) {
            throw new Error("the book's spine width is not known, so the cover's spine cannot be fitted");
        }
        var p = doc.documentPreferences;
        p.pageWidth = size.width;
        p.pageHeight = size.height;
        p.documentBleedTopOffset = size.bleed[0];
        p.documentBleedInsideOrLeftOffset = size.bleed[1];
        p.documentBleedBottomOffset = size.bleed[2];
        p.documentBleedOutsideOrRightOffset = size.bleed[3];
        if (oldSpine < 0) return null;

        var EDGE_PT = 0.01;
        var change = size.width - oldWidth;
        var spineLeft = (oldWidth - oldSpine) / 2, spineRight = (oldWidth + oldSpine) / 2;
        function moved(x) {
            if (x <= spineLeft + EDGE_PT) return x;
            if (x >= spineRight - EDGE_PT) return x + change;
            return x + change / 2;
        }
        var newLeft = (size.width - size.spine) / 2, newRight = (size.width + size.spine) / 2;
        var items = doc.allPageItems;
        for (var i = 0; i < items.length; i++) {
            var b = items[i].geometricBounds;
            if (items[i].label === "spine")
                items[i].geometricBounds = [b[0], newLeft, b[2], newRight];
            else
                items[i].geometricBounds = [b[0], moved(b[1]), b[2], moved(b[3])];
        }
        if (doc.extractLabel("spineWidth") !== "") doc.insertLabel("spineWidth", String(size.spine));
        log("cover spine " + Math.round(oldSpine * 1000) / 1000 + " pt fitted to " + size.spine + " pt");
        return { left: newLeft, right: newRight };
    }

    function resize(g) {
        var doc = openDoc(g.resizeDocFilePath);
        var size = targetSize(g);
        fitDocument(doc, g, size);
        var target = freeName(g.resizeDocFilePath, "resized");
        doc.save(new File(target));
        log(g.targetType + " resized to " + size.width + " x " + size.height + " pt: " + target);
        return target;
    }

    // The ISBN area goes on the back panel next to the spine. With a template the cover is
    // first fitted as "resize" fits it: a cover that needs both gets only this copy.
    function addISBN(g) {
        var doc = openDoc(g.resizeDocFilePath);
        var spineEdge = null;
        if (g.templateFilePath) spineEdge = fitDocument(doc, g, targetSize(g));
        var page = doc.pages[0];
        var h = page.height, w = page.width;
        var spine = g.spineWidthPts > 0 ? g.spineWidthPts : 0;
        var back = spineEdge ? spineEdge.left : (w - spine) / 2;
        page.rectangles.add({ geometricBounds: [h - 108, back - 180, h - 36, back - 36],
                              name: "ISBN", label: "isbn" });
        var target = freeName(g.resizeDocFilePath, "ISBN");
        doc.save(new File(target));
        log("ISBN area added: " + target);
        return target;
    }

    try {
        var header = app.scriptArgs.get("Tolva_resize_gData");
        if (!header) throw new Error("no data header");
        var gData;
        eval(header);
        var g = gData;
        switch (g.runMode) {
            case "save frontmost": {
                var front = app.activeDocument;
                var chosen = File.saveDialog(textsFor(g).save, front.name);
                if (!chosen) { answer("cancelled"); return; }
                front.save(chosen);
                answer("");
                return;
            }
            case "pre-resize-link":
            case "pre-resize-open":
            case "pre-resize-upload":
                answer(ask(g, "resize") ? "" : "cancelled");
                return;
            case "pre-add-isbn-open":
                answer(ask(g, "isbn") ? "" : "cancelled");
                return;
            case "resize":
                answer("", resize(g));
                return;
            case "isbn":
                answer("", addISBN(g));
                return;
            default:
                throw new Error("unknown run mode " + g.runMode);
        }
    } catch (e) {
        var msg = e && e.message ? e.message : String(e);
        log("scrres.jsx: " + msg);
        answer(msg);
    }
})();
