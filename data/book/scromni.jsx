#targetengine main
// Leafcraft's preflight script: checks the project's documents against the product.
// Input:  "Tolva_gData_preflight", a header of statements:
//           var gIsEBook = false;
//           var gQuickPreflightTarget = "pages" | "cover" | "";
//           var gFileToBeLinked = "<path of the document of a quick run>";
//           var gIsTradeBook = true | false;
//           var gDataGuts = { rootDataPath, bookSizeCode, coverTypeCode, paperTypeCode,
//                             projectDefinedPageCount, minPageCount, maxPageCount,
//                             minSpinePageCount, maxSpinePageCount, localeName,
//                             localePageSizeName, localePaperTypeName, localeCoverTypeName,
//                             pgxVersion, documentFullPath, PDFExportFilePath, iccProfileName,
//                             PDFExportPresetName, minColorGrayRes, minBitmapRes,
//                             userPageCountModVal, mfgPageCountModVal };
//           var gDataCover = { documentFullPath, PDFExportFilePath, minimumGlueArea,
//                              maximumBleeedIntoGlueArea, addISBN, addLogo, };
// The target selects the form: "pages" or "cover" is the quick form (one document, no
// export), the empty target the full form (both documents, PDF export).
//
// Quick form. Examines the document gFileToBeLinked (opened by the plug-in) and answers:
//   "Tolva_resizePagesBool", "Tolva_resizePagesLargeDiffBool"   (pages) and
//   "Tolva_resizeCoverBool", "Tolva_resizeCoverLargeDiffBool"   (cover): "t" when a page is
//       not the product's size (more than half a point off), large when a side is more
//       than a fifth off or the orientation differs;
//   "Tolva_spineAreaInTemplateInvalid" (cover): "t" when the cover's spine frame (label
//       "spine") is not as wide as the project's page count needs;
//   "Tolva_hasISBNPlaceholder" (cover): "t" when a frame is labelled "isbn" or named "ISBN";
//   "Tolva_gutPageCount" (pages): the document's page count;
//   "Tolva_projectAndDocPagecountMismatch" (pages): set only when the document's page count
//       differs from projectDefinedPageCount (left alone otherwise);
//   "Tolva_requiredCoverWidth", "Tolva_requiredCoverHeight" (cover): the cover page size
//       the product needs (without its bleed), in points.
// Sizes are those the template builder (scr.jsx) gives: CoverInfo/<size>.txt, the row of the
// cover and paper codes: page width and height (columns 5, 6); the cover by the cover rule
// (swc.jsx) from that row and PaperThickness.txt.
//
// Both forms answer "Tolva_scriptResult" (empty when the check ran; otherwise why not) and
// "Tolva_scriptArgLogList" (log texts separated by TAB).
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

    var TOLERANCE_PT = 0.5;
    var LARGE_DIFF = 0.2;

    var logList = [];
    function log(text) { logList.push("scromni.jsx: " + String(text).replace(/[\t\r\n]+/g, " ")); }

    // What the full form tells the user, in the plug-in's language (gDataGuts.localeName);
    // English for any other. ^1, ^2, ... stand for the values; a number is written with the
    // language's decimal mark. The log keeps the English text.
    var texts = {
        enUS: {
            decimalMark: ".",
            pageSize: "Page ^1 of the pages document is ^2 x ^3 pt; the book's pages are ^4 x ^5 pt.",
            pageRange: "The pages document has ^1 pages; the book takes ^2 to ^3.",
            pageStep: "The pages document has ^1 pages; the page count must be a multiple of ^2.",
            spineRange: "The pages document has ^1 pages; the cover's spine fits ^2 to ^3 pages.",
            coverPages: "The cover document has ^1 pages; a cover has one.",
            coverSize: "The cover with its bleed is ^1 x ^2 pt; the book needs ^3 x ^4 pt.",
            spine: "The cover's spine is ^1 pt wide; the book needs ^2 pt.",
            noISBN: "The cover has no area for the ISBN.",
            noPreset: "The PDF export preset \"^1\" is not installed.",
            noFile_pages: "No file was given for the pages PDF.",
            noFile_cover: "No file was given for the cover PDF.",
            notWritten_pages: "The pages PDF could not be written.",
            notWritten_cover: "The cover PDF could not be written.",
            notWrittenBecause_pages: "The pages PDF could not be written: ^1",
            notWrittenBecause_cover: "The cover PDF could not be written: ^1"
        },
        deDE: {
            decimalMark: ",",
            pageSize: "Seite ^1 des Seitendokuments ist ^2 x ^3 pt groß; die Seiten des Buches sind ^4 x ^5 pt groß.",
            pageRange: "Das Seitendokument hat ^1 Seiten; für das Buch sind ^2 bis ^3 Seiten möglich.",
            pageStep: "Das Seitendokument hat ^1 Seiten; die Seitenzahl muss ein Vielfaches von ^2 sein.",
            spineRange: "Das Seitendokument hat ^1 Seiten; der Buchrücken des Umschlags passt zu ^2 bis ^3 Seiten.",
            coverPages: "Das Umschlagdokument hat ^1 Seiten; ein Umschlag hat eine.",
            coverSize: "Der Umschlag ist mit Anschnitt ^1 x ^2 pt groß; das Buch braucht ^3 x ^4 pt.",
            spine: "Der Buchrücken des Umschlags ist ^1 pt breit; das Buch braucht ^2 pt.",
            noISBN: "Der Umschlag hat keinen Bereich für die ISBN.",
            noPreset: "Die PDF-Exportvorgabe „^1“ ist nicht installiert.",
            noFile_pages: "Für die PDF-Datei der Seiten wurde keine Datei angegeben.",
            noFile_cover: "Für die PDF-Datei des Umschlags wurde keine Datei angegeben.",
            notWritten_pages: "Die PDF-Datei der Seiten konnte nicht geschrieben werden.",
            notWritten_cover: "Die PDF-Datei des Umschlags konnte nicht geschrieben werden.",
            notWrittenBecause_pages: "Die PDF-Datei der Seiten konnte nicht geschrieben werden: ^1",
            notWrittenBecause_cover: "Die PDF-Datei des Umschlags konnte nicht geschrieben werden: ^1"
        },
        frFR: {
            decimalMark: ",",
            pageSize: "La page ^1 du document des pages mesure ^2 x ^3 pt ; les pages du livre mesurent ^4 x ^5 pt.",
            pageRange: "Le document des pages compte ^1 pages ; le livre peut en avoir de ^2 à ^3.",
            pageStep: "Le document des pages compte ^1 pages ; le nombre de pages doit être un multiple de ^2.",
            spineRange: "Le document des pages compte ^1 pages ; le dos de la couverture convient pour ^2 à ^3 pages.",
            coverPages: "Le document de couverture compte ^1 pages ; une couverture n'en a qu'une.",
            coverSize: "La couverture avec son fond perdu mesure ^1 x ^2 pt ; le livre demande ^3 x ^4 pt.",
            spine: "Le dos de la couverture mesure ^1 pt de large ; le livre demande ^2 pt.",
            noISBN: "La couverture n'a pas de zone pour l'ISBN.",
            noPreset: "Le paramètre prédéfini d'export PDF « ^1 » n'est pas installé.",
            noFile_pages: "Aucun fichier n'a été indiqué pour le PDF des pages.",
            noFile_cover: "Aucun fichier n'a été indiqué pour le PDF de la couverture.",
            notWritten_pages: "Le PDF des pages n'a pas pu être écrit.",
            notWritten_cover: "Le PDF de la couverture n'a pas pu être écrit.",
            notWrittenBecause_pages: "Le PDF des pages n'a pas pu être écrit : ^1",
            notWrittenBecause_cover: "Le PDF de la couverture n'a pas pu être écrit : ^1"
        },
        esES: {
            decimalMark: ",",
            pageSize: "La página ^1 del documento de las páginas mide ^2 x ^3 pt; las páginas del libro miden ^4 x ^5 pt.",
            pageRange: "El documento de las páginas tiene ^1 páginas; el libro puede tener de ^2 a ^3.",
            pageStep: "El documento de las páginas tiene ^1 páginas; el número de páginas debe ser múltiplo de ^2.",
            spineRange: "El documento de las páginas tiene ^1 páginas; el lomo de la cubierta admite de ^2 a ^3 páginas.",
            coverPages: "El documento de la cubierta tiene ^1 páginas; una cubierta tiene una sola.",
            coverSize: "La cubierta con su sangrado mide ^1 x ^2 pt; el libro necesita ^3 x ^4 pt.",
            spine: "El lomo de la cubierta mide ^1 pt de ancho; el libro necesita ^2 pt.",
            noISBN: "La cubierta no tiene ninguna zona para el ISBN.",
            noPreset: "El ajuste preestablecido de exportación PDF «^1» no está instalado.",
            noFile_pages: "No se indicó ningún archivo para el PDF de las páginas.",
            noFile_cover: "No se indicó ningún archivo para el PDF de la cubierta.",
            notWritten_pages: "No se pudo escribir el PDF de las páginas.",
            notWritten_cover: "No se pudo escribir el PDF de la cubierta.",
            notWrittenBecause_pages: "No se pudo escribir el PDF de las páginas: ^1",
            notWrittenBecause_cover: "No se pudo escribir el PDF de la cubierta: ^1"
        },
        ptBR: {
            decimalMark: ",",
            pageSize: "A página ^1 do documento das páginas mede ^2 x ^3 pt; as páginas do livro medem ^4 x ^5 pt.",
            pageRange: "O documento das páginas tem ^1 páginas; o livro pode ter de ^2 a ^3.",
            pageStep: "O documento das páginas tem ^1 páginas; o número de páginas deve ser múltiplo de ^2.",
            spineRange: "O documento das páginas tem ^1 páginas; a lombada da capa comporta de ^2 a ^3 páginas.",
            coverPages: "O documento da capa tem ^1 páginas; uma capa tem só uma.",
            coverSize: "A capa com a sangria mede ^1 x ^2 pt; o livro precisa de ^3 x ^4 pt.",
            spine: "A lombada da capa tem ^1 pt de largura; o livro precisa de ^2 pt.",
            noISBN: "A capa não tem área para o ISBN.",
            noPreset: "A predefinição de exportação PDF \"^1\" não está instalada.",
            noFile_pages: "Nenhum arquivo foi indicado para o PDF das páginas.",
            noFile_cover: "Nenhum arquivo foi indicado para o PDF da capa.",
            notWritten_pages: "Não foi possível gravar o PDF das páginas.",
            notWritten_cover: "Não foi possível gravar o PDF da capa.",
            notWrittenBecause_pages: "Não foi possível gravar o PDF das páginas: ^1",
            notWrittenBecause_cover: "Não foi possível gravar o PDF da capa: ^1"
        },
        nlNL: {
            decimalMark: ",",
            pageSize: "Pagina ^1 van het paginadocument is ^2 x ^3 pt; de pagina's van het boek zijn ^4 x ^5 pt.",
            pageRange: "Het paginadocument heeft ^1 pagina's; het boek kan ^2 tot ^3 pagina's hebben.",
            pageStep: "Het paginadocument heeft ^1 pagina's; het aantal pagina's moet een veelvoud van ^2 zijn.",
            spineRange: "Het paginadocument heeft ^1 pagina's; de rug van de omslag past bij ^2 tot ^3 pagina's.",
            coverPages: "Het omslagdocument heeft ^1 pagina's; een omslag heeft er één.",
            coverSize: "De omslag met afloop is ^1 x ^2 pt; het boek heeft ^3 x ^4 pt nodig.",
            spine: "De rug van de omslag is ^1 pt breed; het boek heeft ^2 pt nodig.",
            noISBN: "De omslag heeft geen vak voor het ISBN.",
            noPreset: "De pdf-exportinstelling '^1' is niet geïnstalleerd.",
            noFile_pages: "Er is geen bestand opgegeven voor de pdf van de pagina's.",
            noFile_cover: "Er is geen bestand opgegeven voor de pdf van de omslag.",
            notWritten_pages: "De pdf van de pagina's kon niet worden geschreven.",
            notWritten_cover: "De pdf van de omslag kon niet worden geschreven.",
            notWrittenBecause_pages: "De pdf van de pagina's kon niet worden geschreven: ^1",
            notWrittenBecause_cover: "De pdf van de omslag kon niet worden geschreven: ^1"
        },
        itIT: {
            decimalMark: ",",
            pageSize: "La pagina ^1 del documento delle pagine misura ^2 x ^3 pt; le pagine del libro misurano ^4 x ^5 pt.",
            pageRange: "Il documento delle pagine ha ^1 pagine; il libro può averne da ^2 a ^3.",
            pageStep: "Il documento delle pagine ha ^1 pagine; il numero di pagine deve essere un multiplo di ^2.",
            spineRange: "Il documento delle pagine ha ^1 pagine; il dorso della copertina è fatto per libri da ^2 a ^3 pagine.",
            coverPages: "Il documento della copertina ha ^1 pagine; una copertina ne ha una sola.",
            coverSize: "La copertina con l'abbondanza misura ^1 x ^2 pt; il libro richiede ^3 x ^4 pt.",
            spine: "Il dorso della copertina è largo ^1 pt; il libro richiede ^2 pt.",
            noISBN: "La copertina non ha un'area per l'ISBN.",
            noPreset: "Il predefinito di esportazione PDF \"^1\" non è installato.",
            noFile_pages: "Non è stato indicato alcun file per il PDF delle pagine.",
            noFile_cover: "Non è stato indicato alcun file per il PDF della copertina.",
            notWritten_pages: "Non è stato possibile scrivere il PDF delle pagine.",
            notWritten_cover: "Non è stato possibile scrivere il PDF della copertina.",
            notWrittenBecause_pages: "Non è stato possibile scrivere il PDF delle pagine: ^1",
            notWrittenBecause_cover: "Non è stato possibile scrivere il PDF della copertina: ^1"
        }
    };

    function textsFor(localeName) { return texts[localeName] || texts.enUS; }

    // A finding: the key of its text and its values.
    function finding(key, values) { return { key: key, values: values || [] }; }

    // The text of finding f in the language of t.
    function say(t, f) {
        return t[f.key].replace(/\^([1-9])/g, function (whole, n) {
            var v = f.values[Number(n) - 1];
            return typeof v === "number" ? String(v).replace(".", t.decimalMark) : String(v);
        });
    }
    function setArg(name, value) { app.scriptArgs.set(name, String(value)); }
    function flag(b) { return b ? "t" : "f"; }

    // --- Helpers of both forms ----------------------------------------------------------
    function joinPath(folder, name) {
        folder = String(folder);
        return folder.charAt(folder.length - 1) === "/" ? folder + name : folder + "/" + name;
    }

    function readTable(path) {
        var f = new File(path);
        if (!f.exists || !f.open("r")) throw new Error("cannot read " + path);
        var rows = [];
        while (!f.eof) {
            var line = f.readln();
            if (line.replace(/\s+/g, "") === "") continue;
            rows.push(line.split("\t"));
        }
        f.close();
        return rows;
    }

    // The product's page (trim) size in points and its CoverInfo row.
    function productSizes(g) {
        var rows = readTable(joinPath(joinPath(g.rootDataPath, "CoverInfo"), g.bookSizeCode + ".txt"));
        for (var i = 0; i < rows.length; i++) {
            var c = rows[i];
            if (c.length > 17 && c[0] === g.coverTypeCode && c[4] === g.paperTypeCode) {
                return { pageWidth: coverNumber(c[5], "page width"), pageHeight: coverNumber(c[6], "page height"),
                         row: c };
            }
        }
        throw new Error("no product row for " + g.bookSizeCode + " / " + g.coverTypeCode + " / " + g.paperTypeCode);
    }

    function paperThickness(g) {
        var rows = readTable(joinPath(g.rootDataPath, "PaperThickness.txt"));
        for (var i = 0; i < rows.length; i++)
            if (rows[i][0] === g.paperTypeCode) return coverNumber(rows[i][1], "paper thickness");
        throw new Error("no thickness for paper \"" + g.paperTypeCode + "\"");
    }

    function orientation(w, h) {
        if (Math.abs(w - h) <= TOLERANCE_PT) return 0;
        return w > h ? 1 : -1;
    }

    // How far a w x h page is from the wanted size: 0 fits, 1 needs resizing, 2 differs
    // so much that a new template is better.
    function sizeDifference(w, h, wantW, wantH) {
        if (Math.abs(w - wantW) <= TOLERANCE_PT && Math.abs(h - wantH) <= TOLERANCE_PT) return 0;
        if (orientation(w, h) !== orientation(wantW, wantH)) return 2;
        if (Math.abs(w - wantW) > wantW * LARGE_DIFF || Math.abs(h - wantH) > wantH * LARGE_DIFF) return 2;
        return 1;
    }

    // The largest difference of any page of doc.
    function documentDifference(doc, wantW, wantH) {
        var worst = 0;
        var pages = doc.pages;
        for (var i = 0; i < pages.length; i++) {
            var p = pages[i];
            worst = Math.max(worst, sizeDifference(p.width, p.height, wantW, wantH));
        }
        return worst;
    }

    function openDocument(path) {
        if (!path) throw new Error("no document was given");
        var f = new File(path);
        if (!f.exists) throw new Error("the document is missing: " + path);
        return app.open(f, false);
    }

    function findItems(doc, test) {
        var found = [];
        var items = doc.allPageItems;
        for (var i = 0; i < items.length; i++)
            if (test(items[i])) found.push(items[i]);
        return found;
    }

    // --- Quick form ---------------------------------------------------------------------
    function quickPages(g, doc, sizes) {
        var diff = documentDifference(doc, sizes.pageWidth, sizes.pageHeight);
        var count = doc.pages.length;
        setArg("Tolva_resizePagesBool", flag(diff > 0));
        setArg("Tolva_resizePagesLargeDiffBool", flag(diff > 1));
        setArg("Tolva_gutPageCount", count);
        var projectCount = Number(g.projectDefinedPageCount);
        if (count !== projectCount) {
            setArg("Tolva_projectAndDocPagecountMismatch",
                   "The pages document has " + count + " pages, the project " + projectCount + ".");
        }
        log("pages: " + count + " pages, size check " + ["fits", "resize", "new template"][diff] + " (product " +
            sizes.pageWidth + " x " + sizes.pageHeight + " pt).");
    }

    function quickCover(g, doc, sizes) {
        var cover = coverOf(sizes.row, paperThickness(g), Number(g.projectDefinedPageCount));
        var spine = cover.spine;
        var wantW = cover.pageWidth, wantH = cover.pageHeight;
        var diff = documentDifference(doc, wantW, wantH);
        var spineInvalid = false;
        var spines = findItems(doc, function (it) { return it.label === "spine"; });
        for (var i = 0; i < spines.length; i++) {
            var b = spines[i].geometricBounds;
            if (Math.abs((b[3] - b[1]) - spine) > TOLERANCE_PT) spineInvalid = true;
        }
        var isbn = findItems(doc, function (it) { return it.label === "isbn" || it.name === "ISBN"; });
        setArg("Tolva_resizeCoverBool", flag(diff > 0));
        setArg("Tolva_resizeCoverLargeDiffBool", flag(diff > 1));
        setArg("Tolva_spineAreaInTemplateInvalid", flag(spineInvalid));
        setArg("Tolva_hasISBNPlaceholder", flag(isbn.length > 0));
        setArg("Tolva_requiredCoverWidth", wantW);
        setArg("Tolva_requiredCoverHeight", wantH);
        log("cover: size check " + ["fits", "resize", "new template"][diff] + " (product " + wantW + " x " + wantH +
            " pt, spine " + spine + " pt)" + (spineInvalid ? ", spine frame does not fit" : "") +
            (isbn.length ? ", ISBN area present" : "") + ".");
    }

    function quickPreflight(target, path, g) {
        var doc = openDocument(path);
        var sizes = productSizes(g);
        if (target === "pages")
            quickPages(g, doc, sizes);
        else
            quickCover(g, doc, sizes);
    }

    // --- Full form ----------------------------------------------------------------------
    // Checks both documents against the product, then exports each through the PDF preset
    // to its PDFExportFilePath. Answers:
    //   "Tolva_gutPageCount": the pages document's page count;
    //   "Tolva_scriptResult": empty when both documents passed and both PDFs were written;
    //       "%LOCALIZED%" and a message when a PDF could not be written; otherwise the
    //       problems found, one sentence each; both in the language of localeName.
    // The pages: every page the product's page size; the page count within the product's
    // range (minPageCount..maxPageCount), a multiple of userPageCountModVal, and within the
    // range the cover's spine was made for (minSpinePageCount..maxSpinePageCount, when not
    // -1). The cover: one page; the page with its bleed as wide and as high as the cover that
    // the cover bounds script ("scribl.jsx") answered, within the cover rule's 1/16 inch either
    // way; no spine frame (label "spine") narrower than its spine width; an area for the ISBN
    // (label "isbn" or name "ISBN") when addISBN. A missing answer of the cover bounds script
    // or an unreadable product table is an error of the run.
    function requiredSize(name) {
        var text = app.scriptArgs.isDefined(name) ? app.scriptArgs.get(name) : "";
        var v = parseFloat(text);
        if (text === "" || !isFinite(v) || v <= 0) throw new Error("no cover size answer \"" + name + "\"");
        return v;
    }

    function round(v) { return Math.round(v * 100) / 100; }

    function checkPages(guts, doc, sizes, problems) {
        var pages = doc.pages;
        for (var i = 0; i < pages.length; i++) {
            var p = pages[i];
            if (sizeDifference(p.width, p.height, sizes.pageWidth, sizes.pageHeight) !== 0) {
                problems.push(finding("pageSize", [i + 1, round(p.width), round(p.height), sizes.pageWidth,
                                                   sizes.pageHeight]));
                break;
            }
        }
        var count = doc.pages.length;
        var min = Number(guts.minPageCount), max = Number(guts.maxPageCount);
        var step = Number(guts.userPageCountModVal);
        if (count < min || count > max)
            problems.push(finding("pageRange", [count, min, max]));
        else if (step > 0 && count % step !== 0)
            problems.push(finding("pageStep", [count, step]));
        var spineMin = Number(guts.minSpinePageCount), spineMax = Number(guts.maxSpinePageCount);
        if (spineMin !== -1 && spineMax !== -1 && (count < spineMin || count > spineMax))
            problems.push(finding("spineRange", [count, spineMin, spineMax]));
        return count;
    }

    function checkCover(cover, doc, problems) {
        var needW = requiredSize("Tolva_coverWidthRequired");
        var needH = requiredSize("Tolva_coverheightRequired");
        var needSpine = requiredSize("Tolva_spineWidthRequired");
        if (doc.pages.length !== 1) {
            problems.push(finding("coverPages", [doc.pages.length]));
            return;
        }
        var d = doc.documentPreferences, p = doc.pages[0];
        var w = p.width + d.documentBleedInsideOrLeftOffset + d.documentBleedOutsideOrRightOffset;
        var h = p.height + d.documentBleedTopOffset + d.documentBleedBottomOffset;
        if (!coverFits(w, h, needW, needH))
            problems.push(finding("coverSize", [round(w), round(h), round(needW), round(needH)]));
        var spines = findItems(doc, function (it) { return it.label === "spine"; });
        for (var i = 0; i < spines.length; i++) {
            var b = spines[i].geometricBounds;
            if (b[3] - b[1] < needSpine - TOLERANCE_PT) {
                problems.push(finding("spine", [round(b[3] - b[1]), round(needSpine)]));
                break;
            }
        }
        if (cover.addISBN === true) {
            var isbn = findItems(doc, function (it) { return it.label === "isbn" || it.name === "ISBN"; });
            if (!isbn.length) problems.push(finding("noISBN"));
        }
    }

    // Exports doc ("pages" or "cover", what) as path; null when written, else the finding.
    function exportPDF(doc, path, presetName, what) {
        var preset = app.pdfExportPresets.itemByName(presetName);
        if (!preset.isValid) return finding("noPreset", [presetName]);
        if (!path) return finding("noFile_" + what);
        try {
            doc.exportFile(ExportFormat.PDF_TYPE, new File(path), false, preset);
        } catch (e) {
            return finding("notWrittenBecause_" + what, [e && e.message ? e.message : String(e)]);
        }
        if (!new File(path).exists) return finding("notWritten_" + what);
        return null;
    }

    function fullPreflight(gIsTradeBook, guts, cover) {
        if (!cover) throw new Error("the data header has no gDataCover");
        var sizes = productSizes(guts);
        var pagesDoc = openDocument(guts.documentFullPath);
        var coverDoc = openDocument(cover.documentFullPath);
        var problems = [];
        var count = checkPages(guts, pagesDoc, sizes, problems);
        setArg("Tolva_gutPageCount", count);
        checkCover(cover, coverDoc, problems);
        log("full: pages " + count + ", " + (problems.length ? problems.length + " problem(s)" : "no problems") + ".");
        var t = textsFor(guts.localeName);
        if (problems.length) {
            var told = [];
            for (var i = 0; i < problems.length; i++) told.push(say(t, problems[i]));
            return told.join(" ");
        }
        var failed = exportPDF(pagesDoc, guts.PDFExportFilePath, guts.PDFExportPresetName, "pages") ||
                     exportPDF(coverDoc, cover.PDFExportFilePath, guts.PDFExportPresetName, "cover");
        if (failed) {
            log(say(texts.enUS, failed));
            return "%LOCALIZED%" + say(t, failed);
        }
        log("full: exported " + guts.PDFExportFilePath + " and " + cover.PDFExportFilePath + ".");
        return "";
    }

    // --- Run ----------------------------------------------------------------------------
    var result = "";
    var full = false;
    try {
        var header = app.scriptArgs.get("Tolva_gData_preflight");
        if (!header) throw new Error("no data header");
        var gIsEBook, gQuickPreflightTarget, gFileToBeLinked, gIsTradeBook, gDataGuts, gDataCover;
        eval(header);
        if (!gDataGuts) throw new Error("the data header has no gDataGuts");
        if (gQuickPreflightTarget === "pages" || gQuickPreflightTarget === "cover")
            quickPreflight(gQuickPreflightTarget, gFileToBeLinked, gDataGuts);
        else if (!gQuickPreflightTarget) {
            full = true;
            result = fullPreflight(gIsTradeBook, gDataGuts, gDataCover);
        }
        else
            throw new Error("unknown target \"" + gQuickPreflightTarget + "\"");
    } catch (e) {
        result = e && e.message ? e.message : String(e);
        log(result);
        // A full run that could not check is an error of the run, not a finding.
        if (full) {
            setArg("Tolva_scriptResult", result);
            setArg("Tolva_scriptArgLogList", logList.join("\t"));
            throw e;
        }
    }
    setArg("Tolva_scriptResult", result);
    setArg("Tolva_scriptArgLogList", logList.join("\t"));
})();
