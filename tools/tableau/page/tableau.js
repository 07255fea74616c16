
const actif = (brut) => brut > SEUIL_ACTIF;
// The choice a plain value stands for, as the plug-in reads it: a choice of
// two as a switch, a longer one rounded to the nearest and held to its texts.
const indiceChoix = (brut, n) => n === 2 ? (actif(brut) ? 1 : 0)
  : Number.isNaN(brut) ? 0 : Math.min(n - 1, Math.max(0, Math.round(brut)));
const jeton = new URLSearchParams(location.hash.slice(1)).get('jeton') || '';
const liste = document.getElementById('instances');
const etat = document.getElementById('etat');
const cartes = new Map();
const DELAI_ANNULER_MS = 60000;
const ATTENTE_ECHO_MS = 1500;
let version = -1;
let derniere = []; // the instances as last heard

function element(nom, classe, texte) {
  const e = document.createElement(nom);
  if (classe) e.className = classe;
  if (texte !== undefined) e.textContent = texte;
  return e;
}

const familleDe = (nom) => FAMILLES[nom] || FAMILLES.Inconnue;

// One decimal rounded as the plug-in's C library rounds it: an exact half
// goes to the even digit.
function uneDecimale(x) {
  const y = x * 10, bas = Math.floor(y);
  const n = y - bas === 0.5 ? (bas % 2 === 0 ? bas : bas + 1) : Math.round(y);
  return (n / 10).toFixed(1);
}

// A frequency as the plug-in writes it: "250 Hz", "2,5 kHz", "12,34 kHz".
function texteHz(hz) {
  if (hz < 1000) return Math.round(hz) + ' Hz';
  const khz = Math.fround(hz / 1000);
  const t = hz < 10000 ? uneDecimale(khz) : String(Number(khz.toPrecision(6)));
  return t.replace('.', ',') + ' kHz';
}

// A zone edge's slider runs over the normalised value, as the plug-in's
// logarithmic range does: whole hertz below 1 kHz, 10 Hz steps above.
function hzDe(g, v) {
  const hz = g.debut * Math.pow(g.fin / g.debut, Math.min(1, Math.max(0, v)));
  const pas = hz < 1000 ? Math.round(hz) : Math.round(hz / 10) * 10;
  return Math.min(g.fin, Math.max(g.debut, pas));
}

// The plug-in's text with the unit the table gives, when the text lacks it.
function avecUnite(texte, unite) {
  return unite && !texte.endsWith(unite) ? texte + ' ' + unite : texte;
}

async function regler(corps) {
  try {
    const r = await fetch('/api/regler', { method: 'POST', headers: { 'X-Jeton': jeton, 'Content-Type': 'application/json' },
                                           body: JSON.stringify(corps) });
    if (!r.ok) { etat.textContent = 'Réglage refusé (' + r.status + ').'; return null; }
    return await r.json();
  } catch (e) { etat.textContent = 'Contrôleur injoignable.'; return null; }
}

// One control per parameter; its value is left alone while the user holds it.
function controle(carte, p) {
  const g = Object.hasOwn(GENRES, p.id) ? GENRES[p.id] : { genre: 'curseur', choix: [], debut: 0, fin: 1, unite: '' };
  const ligne = element('div', 'reglage');
  const etiquette = element('label', '', p.nom);
  const sortie = element('output');
  ligne.append(etiquette, sortie);
  const c = { ligne, sortie, maj: null, tenu: false };
  const identifiant = 'c-' + carte.id + '-' + p.id;
  if (g.genre === 'curseur' || g.genre === 'frequence') {
    const frequence = g.genre === 'frequence';
    const curseur = element('input');
    curseur.type = 'range';
    // The amounts in their own units, whole numbers; the zone edges over the
    // normalised value.
    if (frequence) { curseur.min = 0; curseur.max = 1; curseur.step = 0.0001; }
    else { curseur.min = g.debut; curseur.max = g.fin; curseur.step = 1; }
    curseur.id = identifiant; etiquette.htmlFor = identifiant;
    curseur.setAttribute('aria-label', p.nom);
    const brut = () => (frequence ? hzDe(g, Number(curseur.value)) : Number(curseur.value));
    const texte = () => (frequence ? texteHz(brut()) : avecUnite(String(brut()), g.unite));
    curseur.addEventListener('pointerdown', () => { c.tenu = true; });
    for (const fin of ['pointerup', 'pointercancel', 'blur'])
      curseur.addEventListener(fin, () => { c.tenu = false; });
    // The value shows while the slider moves; the plug-in hears it on release.
    curseur.addEventListener('input', () => { sortie.textContent = texte(); });
    curseur.addEventListener('change', () => {
      c.tenu = false;
      sortie.textContent = texte();
      // Until the plug-in's answer comes back, an older snapshot does not
      // pull the slider back.
      c.envoye = { brut: brut(), jusqua: Date.now() + ATTENTE_ECHO_MS };
      regler({ id: carte.id, parametre: p.id, brut: c.envoye.brut });
    });
    ligne.insertBefore(curseur, sortie);
    c.maj = (q) => {
      if (c.tenu) return;
      if (c.envoye) {
        if (Math.abs(q.brut - c.envoye.brut) > 0.5 && Date.now() < c.envoye.jusqua) return;
        c.envoye = null;
      }
      curseur.value = frequence ? q.valeur : q.brut;
      sortie.textContent = avecUnite(q.texte, g.unite);
    };
  } else if (g.genre === 'interrupteur') {
    const boite = element('input');
    boite.type = 'checkbox'; boite.id = identifiant; etiquette.htmlFor = identifiant;
    boite.addEventListener('change', () => regler({ id: carte.id, parametre: p.id, brut: boite.checked ? 1 : 0 }));
    ligne.insertBefore(boite, sortie);
    c.maj = (q) => { boite.checked = actif(q.brut); sortie.textContent = q.texte; };
  } else {
    // A choice of any number of texts: the pressed one says the value.
    ligne.classList.add('choix');
    sortie.remove();
    const onglets = element('div', 'onglets');
    onglets.setAttribute('role', 'group');
    onglets.setAttribute('aria-label', p.nom);
    const boutons = g.choix.map((texte, i) => {
      const b = element('button', '', texte);
      b.type = 'button';
      b.addEventListener('click', () => regler({ id: carte.id, parametre: p.id, brut: i }));
      onglets.append(b);
      return b;
    });
    ligne.append(onglets);
    c.maj = (q) => boutons.forEach((b, i) => b.setAttribute('aria-pressed', String(indiceChoix(q.brut, boutons.length) === i)));
  }
  return c;
}

// The card's settings to every instance of its family, and a minute to take
// them back: each instance reached gets its own previous values again.
async function appliquerALaFamille(carte) {
  const famille = carte.familleActuelle;
  const memoire = carte.parametres.filter((p) => Object.hasOwn(GENRES, p.id) && GENRES[p.id].memoire);
  const avant = new Map();
  for (const i of derniere)
    if (i.connectee && i.famille === famille)
      avant.set(i.id, i.parametres.filter((p) => Object.hasOwn(GENRES, p.id) && GENRES[p.id].memoire));
  const atteintes = new Set();
  for (const p of memoire) {
    const r = await regler({ famille, parametre: p.id, brut: p.brut });
    if (r && Array.isArray(r.regles)) r.regles.forEach((id) => atteintes.add(id));
  }
  const n = atteintes.size;
  montrerBilan(carte, n === 0 ? 'Aucune instance atteinte.'
                              : 'Appliqué à ' + n + (n > 1 ? ' instances.' : ' instance.'),
               n === 0 ? null : async () => {
                 let remises = 0;
                 for (const id of atteintes) {
                   const valeurs = avant.get(id) || [];
                   let ok = valeurs.length > 0;
                   for (const p of valeurs) ok = (await regler({ id, parametre: p.id, brut: p.brut })) !== null && ok;
                   if (ok) remises += 1;
                 }
                 montrerBilan(carte, 'Annulé : ' + remises + (remises > 1 ? ' instances remises' : ' instance remise') +
                                     ' comme avant.', null);
               });
}

function montrerBilan(carte, texte, annuler) {
  clearTimeout(carte.minuterie);
  carte.bilan.replaceChildren(element('span', '', texte));
  carte.bilan.hidden = false;
  if (annuler) {
    const b = element('button', 'annuler', 'annuler');
    b.type = 'button';
    b.addEventListener('click', () => { b.disabled = true; annuler(); });
    carte.bilan.append(b);
  }
  carte.minuterie = setTimeout(() => { carte.bilan.hidden = true; carte.bilan.replaceChildren(); },
                               annuler ? DELAI_ANNULER_MS : 8000);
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
  carte.action.addEventListener('click', () => appliquerALaFamille(carte));
  carte.bilan = element('p', 'bilan');
  carte.bilan.setAttribute('role', 'status');
  carte.bilan.hidden = true;
  carte.racine.append(tete, carte.corps, carte.action, carte.bilan);
  cartes.set(instance.id, carte);
  return carte;
}

function afficher(instances) {
  derniere = instances;
  const vues = new Set();
  for (const instance of instances) {
    vues.add(instance.id);
    const carte = carteDe(instance);
    carte.piste.textContent = instance.piste || '(piste sans nom)';
    carte.piste.title = instance.piste;
    carte.familleActuelle = instance.famille;
    carte.famille.textContent = familleDe(instance.famille).libelle;
    carte.etiquette.hidden = instance.connectee;
    carte.racine.classList.toggle('deconnectee', !instance.connectee);
    carte.action.textContent = 'appliquer ' + familleDe(instance.famille).aToutes;
    carte.action.disabled = !instance.connectee;
    carte.parametres = instance.parametres;
    for (const p of instance.parametres) {
      let c = carte.controles.get(p.id);
      if (!c) { c = controle(carte, p); carte.controles.set(p.id, c); carte.corps.append(c.ligne); }
      c.maj(p);
    }
    liste.append(carte.racine); // in the controller's order
  }
  for (const [id, carte] of cartes)
    if (!vues.has(id)) { clearTimeout(carte.minuterie); carte.racine.remove(); cartes.delete(id); }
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
