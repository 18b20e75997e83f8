#targetengine main
// Leafcraft's script-based dialogs.
// Input:  "Tolva_gData_dialogs", a header of the form  var gData = { key:"value", ... };
//         with rootDataPath, localeName, dialogTypeStr and, for "standard", msgStr, btn0Str,
//         btn1Str, btn2Str, titleStr, defaultBtn; for "addISBN", termsURL and useOwnISBNURL.
// Answer: "Tolva_scriptResult", the index of the chosen button ("0", "1" or "2");
//         "Tolva_scriptArgLogList", log texts separated by TAB;
//         "Tolva_scriptErrMsg", the reason, when the dialog could not be shown.
(function () {
    var logList = [];

    function log(text) {
        logList.push(String(text).replace(/[\t\r\n]+/g, " "));
    }

    function finish() {
        app.scriptArgs.set("Tolva_scriptArgLogList", logList.join("\t"));
    }

    // The ISBN question: 0 goes on with the template, 1 stops, 2 opens the ISBN terms.
    var isbnTexts = {
        enUS: {
            title: "ISBN",
            message: "A trade book can carry an ISBN so that bookshops can order it. " +
                "Continue to create the template now, Cancel to go back to the project, " +
                "or read the ISBN terms first.",
            terms: "ISBN terms:",
            own: "Using your own ISBN:",
            buttons: ["Continue", "Cancel", "ISBN terms"]
        },
        deDE: {
            title: "ISBN",
            message: "Ein Buch für den Handel kann eine ISBN tragen, damit Buchhandlungen es bestellen können. " +
                "Fortfahren erstellt die Vorlage jetzt, Abbrechen führt zurück zum Projekt, " +
                "oder lesen Sie zuerst die ISBN-Bedingungen.",
            terms: "ISBN-Bedingungen:",
            own: "Eigene ISBN verwenden:",
            buttons: ["Fortfahren", "Abbrechen", "ISBN-Bedingungen"]
        },
        frFR: {
            title: "ISBN",
            message: "Un livre destiné à la vente peut porter un ISBN afin que les librairies puissent le commander. " +
                "Continuer crée le modèle maintenant, Annuler revient au projet, " +
                "ou lisez d'abord les conditions ISBN.",
            terms: "Conditions ISBN :",
            own: "Utiliser votre propre ISBN :",
            buttons: ["Continuer", "Annuler", "Conditions ISBN"]
        },
        esES: {
            title: "ISBN",
            message: "Un libro para la venta puede llevar un ISBN para que las librerías puedan pedirlo. " +
                "Continuar crea la plantilla ahora, Cancelar vuelve al proyecto, " +
                "o lea primero las condiciones del ISBN.",
            terms: "Condiciones del ISBN:",
            own: "Usar su propio ISBN:",
            buttons: ["Continuar", "Cancelar", "Condiciones del ISBN"]
        },
        ptBR: {
            title: "ISBN",
            message: "Um livro para venda pode ter um ISBN para que as livrarias possam encomendá-lo. " +
                "Continuar cria o modelo agora, Cancelar volta ao projeto, " +
                "ou leia primeiro os termos do ISBN.",
            terms: "Termos do ISBN:",
            own: "Usar o seu próprio ISBN:",
            buttons: ["Continuar", "Cancelar", "Termos do ISBN"]
        },
        nlNL: {
            title: "ISBN",
            message: "Een boek voor de handel kan een ISBN dragen zodat boekhandels het kunnen bestellen. " +
                "Doorgaan maakt de sjabloon nu, Annuleren gaat terug naar het project, " +
                "of lees eerst de ISBN-voorwaarden.",
            terms: "ISBN-voorwaarden:",
            own: "Uw eigen ISBN gebruiken:",
            buttons: ["Doorgaan", "Annuleren", "ISBN-voorwaarden"]
        },
        itIT: {
            title: "ISBN",
            message: "Un libro destinato alla vendita può avere un ISBN perché le librerie possano ordinarlo. " +
                "Continua crea ora il modello, Annulla torna al progetto, " +
                "oppure leggi prima le condizioni ISBN.",
            terms: "Condizioni ISBN:",
            own: "Usare il proprio ISBN:",
            buttons: ["Continua", "Annulla", "Condizioni ISBN"]
        }
    };

    function askISBN(gData) {
        var t = isbnTexts[gData.localeName] || isbnTexts.enUS;
        var message = t.message;
        if (gData.termsURL) message += "\n\n" + t.terms + " " + gData.termsURL;
        if (gData.useOwnISBNURL) message += "\n" + t.own + " " + gData.useOwnISBNURL;
        var answer = app.askUser(message, t.buttons, t.title, 0);
        // Closing the dialog otherwise counts as Cancel.
        return (answer >= 0 && answer <= 2) ? answer : 1;
    }

    function askStandard(gData) {
        var buttons = [gData.btn0Str, gData.btn1Str, gData.btn2Str];
        while (buttons.length > 1 && !buttons[buttons.length - 1]) buttons.pop();
        var answer = app.askUser(gData.msgStr, buttons, gData.titleStr, gData.defaultBtn);
        // Closing the dialog otherwise counts as its last button.
        return (answer >= 0 && answer < buttons.length) ? answer : buttons.length - 1;
    }

    try {
        var header = app.scriptArgs.get("Tolva_gData_dialogs");
        if (!header) throw new Error("The dialog header is missing.");
        var gData;
        eval(header);
        if (!gData) throw new Error("The dialog header does not define gData.");
        var answer;
        if (gData.dialogTypeStr === "addISBN") {
            answer = askISBN(gData);
        } else if (gData.dialogTypeStr === "standard") {
            answer = askStandard(gData);
        } else {
            throw new Error("Unknown dialog type: " + gData.dialogTypeStr);
        }
        log("dlgscr.jsx: dialog " + gData.dialogTypeStr + " answered " + answer + ".");
        app.scriptArgs.set("Tolva_scriptResult", String(answer));
        finish();
    } catch (e) {
        app.scriptArgs.set("Tolva_scriptErrMsg", e.toString());
        log("dlgscr.jsx failed: " + e.toString());
        finish();
        throw e;
    }
})();
