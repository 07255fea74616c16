
const actif = (brut) => brut > SEUIL_ACTIF;
// The choice a plain value stands for, as the plug-in reads it: a choice of
// two as a switch, a longer one rounded to the nearest and held to its texts.
const indiceChoix = (brut, n) => n === 2 ? (actif(brut) ? 1 : 0)
  : Number.isNaN(brut) ? 0 : Math.min(n - 1, Math.max(0, Math.round(brut)));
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
      b.addEventListener('click', () => regler({ id: carte.id, parametre: p.id, brut: i }));
      onglets.append(b);
      return b;
    });
    ligne.insertBefore(onglets, sortie);
    c.maj = (q) => boutons.forEach((b, i) => b.setAttribute('aria-pressed', String(indiceChoix(q.brut, boutons.length) === i)));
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
