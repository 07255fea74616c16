#include "tools/tableau/Page.h"

#include "plugin/table/TableParametres.h"
#include "quendal/Texte.h"

namespace sorvelin::tableau
{

namespace
{
// The kind of control each parameter gets, from the parameter table.
juce::String genres()
{
    auto* racine = new juce::DynamicObject();
    for (const auto& d : tableParametres())
    {
        auto* o = new juce::DynamicObject();
        const char* genre = d.genre == Genre::interrupteur ? "interrupteur"
                            : d.genre == Genre::choix      ? "choix"
                                                           : "curseur";
        o->setProperty("genre", genre);
        juce::Array<juce::var> choix;
        if (d.genre == Genre::choix)
            for (const char* c : d.choix)
                choix.add(quendal::fr(c));
        o->setProperty("choix", choix);
        o->setProperty("memoire", d.quoi != Parametre::retrait);
        racine->setProperty(d.id, juce::var(o));
    }
    return juce::JSON::toString(juce::var(racine), true);
}
} // namespace

juce::String page()
{
    return quendal::fr(R"(<!DOCTYPE html>
<html lang="fr">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Sorvelin — tableau de la session</title>
<link rel="stylesheet" href="/tableau.css">
</head>
<body>
<header>
<h1>Sorvelin <span>tableau de la session</span></h1>
<p id="etat" role="status">Connexion au contrôleur…</p>
</header>
<main id="instances" aria-live="polite"></main>
<script src="/tableau.js"></script>
</body>
</html>
)");
}

juce::String style()
{
    return quendal::fr(R"(
:root { color-scheme: light dark; --fond: #f3f3f6; --carte: #fff; --trait: #d9d9e2; --texte: #1c1c24;
        --discret: #6b6b78; --accent: #e0452b; }
@media (prefers-color-scheme: dark) {
  :root { --fond: #15151b; --carte: #1f1f28; --trait: #34343f; --texte: #ececf2; --discret: #a0a0ae; }
}
* { box-sizing: border-box; }
body { margin: 0; font: 15px/1.4 system-ui, "DejaVu Sans", sans-serif; background: var(--fond); color: var(--texte); }
header { padding: 16px 20px 4px; max-width: 1880px; margin: 0 auto; }
h1 { margin: 0; font-size: 22px; }
h1 span { font-weight: 400; color: var(--discret); font-size: 16px; }
#etat { margin: 4px 0 0; color: var(--discret); font-size: 13px; }
main { display: grid; grid-template-columns: repeat(auto-fill, minmax(330px, 1fr)); gap: 14px;
       padding: 12px 20px 32px; max-width: 1880px; margin: 0 auto; }
.carte { background: var(--carte); border: 1px solid var(--trait); border-radius: 10px; padding: 12px 14px; min-width: 0; }
.carte.deconnectee { opacity: .45; filter: grayscale(1); }
.tete { display: flex; gap: 8px; align-items: baseline; flex-wrap: wrap; margin-bottom: 8px; }
.piste { font-weight: 600; font-size: 16px; margin: 0; overflow-wrap: anywhere; max-height: 4.2em; overflow: hidden; flex: 1 1 auto; min-width: 0; }
.famille, .etiquette { font-size: 12px; color: var(--discret); border: 1px solid var(--trait); border-radius: 999px; padding: 1px 8px; }
.etiquette { color: #b3261e; border-color: #b3261e; }
.reglage { display: grid; grid-template-columns: 8em minmax(0, 1fr) 4.8em; gap: 8px; align-items: center; margin: 5px 0; }
.reglage > * { min-width: 0; }
.reglage label { font-size: 12.5px; line-height: 1.2; color: var(--discret); overflow-wrap: anywhere; }
.reglage output { font-variant-numeric: tabular-nums; text-align: right; font-size: 13px; white-space: nowrap; }
input[type=range] { width: 100%; accent-color: var(--accent); }
.onglets { display: flex; gap: 4px; }
.onglets button { flex: 1 1 0; min-width: 0; border: 1px solid var(--trait); background: transparent; color: inherit;
                  border-radius: 6px; padding: 3px 2px; font: inherit; font-size: 12.5px; cursor: pointer;
                  overflow: hidden; text-overflow: ellipsis; white-space: nowrap; }
.onglets button[aria-pressed=true] { background: var(--accent); border-color: var(--accent); color: #fff; }
.action { margin-top: 8px; width: 100%; border: 1px solid var(--trait); background: transparent; color: inherit;
          border-radius: 6px; padding: 5px; font: inherit; font-size: 13px; cursor: pointer; }
.action:hover, .onglets button:hover { border-color: var(--accent); }
.vide { color: var(--discret); grid-column: 1 / -1; }
@media (max-width: 480px) {
  header { padding: 12px 12px 0; }
  main { padding: 10px 12px 24px; grid-template-columns: 1fr; }
  .reglage { grid-template-columns: 7em minmax(0, 1fr) 4.5em; }
}
)");
}

juce::String script()
{
    // A switch or a choice of two reads as the plug-in reads it.
    return "'use strict';\nconst GENRES = " + genres() +
           ";\nconst SEUIL_ACTIF = " + juce::String(quendal::parametres::seuilActif) + ";\n" + quendal::fr(R"JS(
const actif = (brut) => brut > SEUIL_ACTIF;
const jeton = new URLSearchParams(location.hash.slice(1)).get('jeton') || '';
const PLURIELS = { Voix: 'voix', Choeurs: 'pistes de chœurs', Basse: 'basses', Sub: 'subs', Kick: 'kicks',
  CaisseClaire: 'caisses claires', Percussions: 'percussions', Batterie: 'batteries',
  InstrumentSolo: 'instruments solo', Accords: "pistes d'accords", Effets: "pistes d'effets", Bus: 'bus',
  Inconnue: 'pistes sans famille' };
const LIBELLES = { CaisseClaire: 'Caisse claire', InstrumentSolo: 'Instrument solo', Choeurs: 'Chœurs' };
const liste = document.getElementById('instances');
const etat = document.getElementById('etat');
const cartes = new Map();
let version = -1;

function element(nom, classe, texte) {
  const e = document.createElement(nom);
  if (classe) e.className = classe;
  if (texte !== undefined) e.textContent = texte;
  return e;
}

async function regler(corps) {
  try {
    const r = await fetch('/api/regler', { method: 'POST', headers: { 'X-Jeton': jeton, 'Content-Type': 'application/json' },
                                           body: JSON.stringify(corps) });
    if (!r.ok) etat.textContent = 'Réglage refusé (' + r.status + ').';
  } catch (e) { etat.textContent = 'Contrôleur injoignable.'; }
}

// One control per parameter; its value is left alone while the user holds it.
function controle(carte, p) {
  const g = Object.hasOwn(GENRES, p.id) ? GENRES[p.id] : { genre: 'curseur', choix: [] };
  const ligne = element('div', 'reglage');
  const etiquette = element('label', '', p.nom);
  const sortie = element('output');
  ligne.append(etiquette, sortie);
  const c = { ligne, sortie, maj: null, tenu: false };
  if (g.genre === 'curseur') {
    const curseur = element('input');
    curseur.type = 'range'; curseur.min = 0; curseur.max = 1; curseur.step = 0.001;
    curseur.id = 'c-' + carte.id + '-' + p.id; etiquette.htmlFor = curseur.id;
    curseur.setAttribute('aria-label', p.nom);
    curseur.addEventListener('pointerdown', () => { c.tenu = true; });
    for (const fin of ['pointerup', 'pointercancel', 'blur'])
      curseur.addEventListener(fin, () => { c.tenu = false; });
    curseur.addEventListener('change', () => {
      c.tenu = false;
      regler({ id: carte.id, parametre: p.id, valeur: Number(curseur.value) });
    });
    ligne.insertBefore(curseur, sortie);
    c.maj = (q) => { if (!c.tenu) curseur.value = q.valeur; };
  } else if (g.genre === 'interrupteur') {
    const boite = element('input');
    boite.type = 'checkbox'; boite.id = 'c-' + carte.id + '-' + p.id; etiquette.htmlFor = boite.id;
    boite.addEventListener('change', () => regler({ id: carte.id, parametre: p.id, valeur: boite.checked ? 1 : 0 }));
    ligne.insertBefore(boite, sortie);
    c.maj = (q) => { boite.checked = actif(q.brut); };
  } else {
    const onglets = element('div', 'onglets');
    const boutons = g.choix.map((texte, i) => {
      const b = element('button', '', texte);
      b.type = 'button';
      b.addEventListener('click', () => regler({ id: carte.id, parametre: p.id, valeur: i }));
      onglets.append(b);
      return b;
    });
    ligne.insertBefore(onglets, sortie);
    c.maj = (q) => boutons.forEach((b, i) => b.setAttribute('aria-pressed', String((actif(q.brut) ? 1 : 0) === i)));
  }
  return c;
}

function carteDe(instance) {
  let carte = cartes.get(instance.id);
  if (carte) return carte;
  carte = { id: instance.id, racine: element('section', 'carte'), controles: new Map(), parametres: [] };
  const tete = element('div', 'tete');
  carte.piste = element('h2', 'piste');
  carte.famille = element('span', 'famille');
  carte.etiquette = element('span', 'etiquette', 'déconnectée');
  tete.append(carte.piste, carte.famille, carte.etiquette);
  carte.corps = element('div');
  carte.action = element('button', 'action');
  carte.action.type = 'button';
  carte.action.addEventListener('click', () => {
    for (const p of carte.parametres)
      if (Object.hasOwn(GENRES, p.id) && GENRES[p.id].memoire)
        regler({ famille: carte.familleActuelle, parametre: p.id, valeur: p.valeur });
  });
  carte.racine.append(tete, carte.corps, carte.action);
  cartes.set(instance.id, carte);
  return carte;
}

function afficher(instances) {
  const vues = new Set();
  for (const instance of instances) {
    vues.add(instance.id);
    const carte = carteDe(instance);
    carte.piste.textContent = instance.piste || '(piste sans nom)';
    carte.piste.title = instance.piste;
    carte.familleActuelle = instance.famille;
    carte.famille.textContent = LIBELLES[instance.famille] || instance.famille;
    carte.etiquette.hidden = instance.connectee;
    carte.racine.classList.toggle('deconnectee', !instance.connectee);
    carte.action.textContent = 'appliquer à toutes les ' + (PLURIELS[instance.famille] || 'pistes de cette famille');
    carte.action.disabled = !instance.connectee;
    carte.parametres = instance.parametres;
    for (const p of instance.parametres) {
      let c = carte.controles.get(p.id);
      if (!c) { c = controle(carte, p); carte.controles.set(p.id, c); carte.corps.append(c.ligne); }
      c.sortie.textContent = p.texte;
      c.maj(p);
    }
    liste.append(carte.racine); // in the controller's order
  }
  for (const [id, carte] of cartes)
    if (!vues.has(id)) { carte.racine.remove(); cartes.delete(id); }
  if (instances.length === 0) {
    if (!liste.querySelector('.vide')) liste.append(element('p', 'vide', 'Aucune instance de Sorvelin connectée pour l’instant.'));
  } else {
    const vide = liste.querySelector('.vide');
    if (vide) vide.remove();
  }
  const connectees = instances.filter((i) => i.connectee).length;
  etat.textContent = connectees + (connectees > 1 ? ' instances connectées' : ' instance connectée');
}

async function interroger() {
  try {
    const r = await fetch('/api/instances?depuis=' + version, { headers: { 'X-Jeton': jeton }, cache: 'no-store' });
    if (r.status === 403) {
      etat.textContent = 'Accès refusé : ouvrez l’adresse complète affichée par sorvelin-controleur (avec son #jeton).';
    } else if (r.ok) {
      const d = await r.json();
      if (!d.inchange) { version = d.version; afficher(d.instances); }
    }
  } catch (e) {
    etat.textContent = 'Contrôleur injoignable…';
  }
  setTimeout(interroger, 200);
}
interroger();
)JS");
}

} // namespace sorvelin::tableau
